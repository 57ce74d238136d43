// What a hostile music server can make the client read: deep nesting and
// oversized records are refused before memory grows with them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "joined_client.hpp"
#include "netlib/listing_reader.hpp"
#include "netlib/status.hpp"
#include "support/peak_memory.hpp"

namespace velmo::netlib {
namespace {

using test_support::peak_resident_kib;
using test_support::reset_peak_resident;

// Each level of nesting once cost the reader 50-70 bytes: ten megabytes of
// "[" would take over half a gigabyte. A refusal before the levels are built
// stays within a few times the text's own size.
constexpr long kBoundKib = 64 * 1024;

TEST(HostileListing, DeepNestingIsRefusedWithBoundedMemory) {
  const std::string deep(size_t{10} << 20, '[');
  // The reader's fault, "" when it read the text.
  const auto fault_of = [](const auto& read) { return read ? std::string() : read.error(); };
  const std::pair<std::function<std::string(const std::string&)>, std::string> cases[] = {
      // A key of no field is skipped with its value, however deep.
      {[&](const std::string& text) { return fault_of(parse_dump(text)); }, R"({"zz":)" + deep},
      {[&](const std::string& text) { return fault_of(parse_rows(text)); }, R"([{"p":"a","zz":)" + deep},
  };
  for (const auto& [read, text] : cases) {
    reset_peak_resident();
    const long before = peak_resident_kib();
    const std::string fault = read(text);
    const long grown = peak_resident_kib() - before;
    EXPECT_TRUE(fault.starts_with("nesting deeper than 256 at line 1 column ")) << fault;
    EXPECT_LT(grown, kBoundKib);
  }
}

class HostileServer : public testing::JoinedClient {};

TEST_F(HostileServer, AHugeRevisionAnswerIsNoRevisionAndCostsLittle) {
  test_support::FakeHttpServer server;
  auto& client = joined(server.port());
  server.reply(testing::ok_answer(std::string(size_t{20} << 20, '[')));
  reset_peak_resident();
  const long before = peak_resident_kib();
  EXPECT_EQ(net_rev_task(client), "");
  EXPECT_LT(peak_resident_kib() - before, kBoundKib);
}

}  // namespace
}  // namespace velmo::netlib
