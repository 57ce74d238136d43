#include "main/reply_envelope.hpp"

#include <gtest/gtest.h>

namespace velmo::main {
namespace {

TEST(ReplyEnvelope, WrapsAnswersAndFailures) {
  EXPECT_EQ(reply_envelope(std::string("[1,\"x\"]")), R"({"ok":[1,"x"]})");
  EXPECT_EQ(reply_envelope(std::string("null")), R"({"ok":null})");
  EXPECT_EQ(reply_envelope(fail("no \"such\" song")), R"({"err":"no \"such\" song"})");
  // A long answer with no room to spare and one with plenty read the same.
  std::string tight(100000, '7');
  tight.shrink_to_fit();
  std::string roomy = tight;
  roomy.reserve(400000);
  EXPECT_EQ(reply_envelope(std::move(tight)), "{\"ok\":" + std::string(100000, '7') + "}");
  EXPECT_EQ(reply_envelope(std::move(roomy)), "{\"ok\":" + std::string(100000, '7') + "}");
}

}  // namespace
}  // namespace velmo::main
