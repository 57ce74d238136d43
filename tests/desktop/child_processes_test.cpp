/*
 * Runs real shell tools through SpawnedProcesses to check captured output, exit status, argument
 * passing and the error for a missing program.
 */
#include "desktop/child_processes.hpp"

#include <gtest/gtest.h>

namespace velmo::desktop {
namespace {

TEST(SpawnedProcesses, RunReadsBothOutputsAndTheExitStatus) {
  // With sh -c, the argument after the script becomes $0, so "ignored" does not reach the script's
  // work.
  SpawnedProcesses children;
  // Enough output on both streams to fill a pipe: neither may stall the other.
  const auto ran = children.run({"sh", "-c", "head -c 200000 /dev/zero; head -c 100000 /dev/zero >&2; "
                                             "read line; echo \"[$line]\" >&2; exit 3",
                                 "ignored"});
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->exit_status, 3);
  EXPECT_EQ(ran->out.size(), 200000u);
  // The 3 are "[", "]" and the line break.
  EXPECT_EQ(ran->err.size(), 100000u + 3);  // stdin is /dev/null: an empty line
  EXPECT_TRUE(ran->err.ends_with("[]\n"));
}

TEST(SpawnedProcesses, ArgumentsArriveUnchangedAndAMissingProgramIsAnOsError) {
  SpawnedProcesses children;
  // The "|" after each argument shows where it ended; no shell expands $HOME.
  const auto ran = children.run({"printf", "%s|", "a b", "", "$HOME;`id`"});
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran->out, "a b||$HOME;`id`|");
  const auto missing = children.run({"velmo-no-such-tool"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(children.start_detached({"velmo-no-such-tool"}));
  EXPECT_TRUE(children.start_detached({"true"}));
}

}  // namespace
}  // namespace velmo::desktop
