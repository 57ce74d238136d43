// Room sized so that the C library maps it as whole huge pages: as many
// items as that room holds, and never a huge page more than the items need.
#include "util/huge_pages.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace velmo {
namespace {

TEST(HugePageCapacity, FillsTheHugePagesTheItemsNeed) {
  struct Case {
    size_t items, item_bytes;
  };
  for (const Case c :
       {Case{100000, 264}, Case{7943, 264}, Case{7944, 264}, Case{1, kHugePage}, Case{3000000, 8}, Case{1u << 20, 4}}) {
    SCOPED_TRACE(testing::Message() << c.items << " of " << c.item_bytes);
    const size_t capacity = huge_page_capacity(c.items, c.item_bytes);
    const size_t pages = (c.items * c.item_bytes + 64 + kHugePage - 1) / kHugePage;
    EXPECT_GE(capacity, c.items);
    EXPECT_LE(capacity * c.item_bytes + 64, pages * kHugePage);
    EXPECT_GT((capacity + 1) * c.item_bytes + 64, pages * kHugePage - 4096) << "the last small page is used";
  }
}

TEST(HugePageCapacity, LeavesRoomUnderAHugePageAsAsked) {
  EXPECT_EQ(huge_page_capacity(0, 264), 0u);
  EXPECT_EQ(huge_page_capacity(100, 264), 100u);
  EXPECT_EQ(huge_page_capacity(10, 0), 10u);
}

TEST(ReserveOnHugePages, KeepsWhatTheListHolds) {
  std::vector<int> items{1, 2, 3};
  reserve_on_huge_pages(items, 1000000);
  EXPECT_GE(items.capacity(), 1000003u);
  EXPECT_EQ(items, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace velmo
