// The quotient table of record numbers, against a plain map.
#include "filter/ng/number_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace kelvane {
namespace {

int ModelSmallest(const std::map<uint32_t, int>& model, uint32_t first, uint32_t last) {
  int smallest = -1;
  for (auto it = model.lower_bound(first); it != model.end() && it->first <= last; ++it) {
    if (smallest < 0 || it->second < smallest) smallest = it->second;
  }
  return smallest;
}

// Random numbers of a small span (so that homes collide and runs grow) and
// of the whole span, set, forgotten and set again.
TEST(NumberTableTest, AgreesWithAMap) {
  for (const uint32_t span : {200u, 5000u, 999'999'999u}) {
    std::mt19937 random(span);
    std::uniform_int_distribution<uint32_t> number(0, span);
    std::uniform_int_distribution<int> value(0, NumberTable::kMaxValue);
    NumberTable table;
    std::map<uint32_t, int> model;
    for (int i = 0; i < 20000; ++i) {
      const uint32_t n = number(random);
      switch (random() % 4) {
        case 0:
          table.Forget(n);
          model.erase(n);
          break;
        default: {
          const int v = value(random);
          table.Set(n, v);
          model[n] = v;
        }
      }
      const uint32_t probe = number(random);
      const auto found = model.find(probe);
      ASSERT_EQ(table.Find(probe), found == model.end() ? -1 : found->second) << span << " at " << i;
    }
    ASSERT_EQ(table.Count(), model.size());
    for (const auto& [n, v] : model) ASSERT_EQ(table.Find(n), v);
    std::uniform_int_distribution<uint32_t> width(0, 20000);
    for (int i = 0; i < 50; ++i) {
      const uint32_t first = number(random);
      const auto last = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{first} + width(random), span));
      EXPECT_EQ(table.SmallestIn(first, last), ModelSmallest(model, first, last));
    }
    EXPECT_EQ(table.SmallestIn(0, 999'999'999), ModelSmallest(model, 0, 999'999'999));
  }
}

// A thread of a million posts, every one of them stored.
TEST(NumberTableTest, HoldsAMillionNumbers) {
  NumberTable table;
  for (uint32_t n = 1; n <= 1'000'000; ++n) table.Set(n, static_cast<int>(n % 9));
  EXPECT_EQ(table.Count(), 1'000'000u);
  for (uint32_t n = 1; n <= 1'000'000; n += 997) ASSERT_EQ(table.Find(n), static_cast<int>(n % 9));
  EXPECT_EQ(table.Find(0), -1);
  EXPECT_EQ(table.Find(1'000'001), -1);
  EXPECT_EQ(table.SmallestIn(10, 17), 1);
  EXPECT_EQ(table.SmallestIn(10, 18), 0);
}

}  // namespace
}  // namespace kelvane
