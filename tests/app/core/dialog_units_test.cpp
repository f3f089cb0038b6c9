// Dialog units, the font's base units and the minimised icon's place.
#include "app/core/dialog_units.h"

#include <gtest/gtest.h>

#include "app/core/icon_position.h"
#include "res/dialog_template.h"
#include "test_support.h"

namespace kelvane {
namespace {

struct MulDivCase {
  const char* name;
  int a, b, c;
  int expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure, not
// its raw bytes.
void PrintTo(const MulDivCase& c, std::ostream* os) { *os << c.name; }

// The product has to be formed wider than int: 2000000000 * 3 is 6000000000, though the quotient
// 1500000000 fits again. A zero divisor gives -1, which -1 * 2 / 4 also gives, so the result alone
// does not tell the two apart.
const MulDivCase kMulDivCases[] = {
    {"exact", 84, 8, 4, 168},
    {"half_rounds_up", 7, 9, 4, 16},         // 15.75
    {"below_half_rounds_down", 7, 7, 8, 6},  // 6.125
    {"exact_half", 1, 2, 4, 1},              // 0.5 goes away from zero
    {"negative_half", -1, 2, 4, -1},
    {"negative_divisor", 10, 3, -4, -8},  // -7.5
    {"zero_divisor", 5, 5, 0, -1},
    {"no_overflow", 2000000000, 3, 4, 1500000000},
};

class MulDivTest : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTest, RoundsHalfAwayFromZero) {
  const MulDivCase& c = GetParam();
  EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MulDivTest, ::testing::ValuesIn(kMulDivCases), testing::CaseName());

// The average is alphabetWidth / 52: 441 / 52 is 8.48 and gives 8, 442 / 52 is 8.5 and gives 9.
// The height comes through unchanged.
TEST(BaseUnitsTest, AverageOfTheFiftyTwoLettersToTheNearestPixel) {
  static const struct {
    int alphabetWidth, height;
    int cx, cy;
  } cases[] = {
      {468, 16, 9, 16},  // exactly 9
      {441, 15, 8, 15},  // 8.48 rounds down
      {442, 15, 9, 15},  // 8.5 rounds up
      {415, 14, 8, 14},  // 7.98
      {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const DialogBaseUnits units = BaseUnitsFromFont(c.alphabetWidth, c.height);
    EXPECT_EQ(units.cx, c.cx) << "width " << c.alphabetWidth;
    EXPECT_EQ(units.cy, c.cy) << "width " << c.alphabetWidth;
  }
}

// Across, values scale by cx / 4, down by cy / 8, and each is rounded by itself. The status width
// at 9x16 is 70 * 9 / 4 = 157.5, so 158; as the difference of the rounded edges, 173 - 16, it
// would be 157.
TEST(MapDialogRectTest, TemplateRectanglesInPixels) {
  static const struct {
    const char* name;
    DialogRect rect;
    DialogBaseUnits units;
    PixelRect expected;
  } cases[] = {
      {"client_9x16", {0, 0, kDialogWidthUnits, kDialogHeightUnits}, {9, 16}, {0, 0, 189, 250}},
      {"status_9x16", kStatusRect, {9, 16}, {16, 14, 158, 42}},
      {"keywords_9x16", kKeywordsRect, {9, 16}, {16, 76, 155, 126}},
      {"run_9x16", kRunRect, {9, 16}, {34, 208, 113, 28}},
      {"client_7x15", {0, 0, kDialogWidthUnits, kDialogHeightUnits}, {7, 15}, {0, 0, 147, 234}},
      {"status_7x15", kStatusRect, {7, 15}, {12, 13, 123, 39}},
      {"keywords_7x15", kKeywordsRect, {7, 15}, {12, 71, 121, 118}},
      {"run_7x15", kRunRect, {7, 15}, {26, 195, 88, 26}},
  };
  for (const auto& c : cases) {
    const PixelRect r = MapDialogRect(c.rect, c.units);
    EXPECT_EQ(r, c.expected) << c.name << ": got " << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

// A point is 1/72 inch, so 11 points at 96 dots per inch are 11 * 96 / 72.
TEST(PointsToPixelsTest, ElevenPointsOnCommonScreens) {
  EXPECT_EQ(PointsToPixels(11, 96), 15);   // 14.67
  EXPECT_EQ(PointsToPixels(11, 120), 18);  // 18.33
  EXPECT_EQ(PointsToPixels(11, 144), 22);
}

// The expected values follow (client - icon + 1) / 2 in integer division: 36 gives 5 / 2 = 2, and
// 30 gives -1 / 2 = 0, where a right shift would give -1.
TEST(MinimizedIconOriginTest, CentredWithTruncationTowardZero) {
  static const struct {
    int client;
    int expected;
  } cases[] = {
      {36, 2},  {31, 0},  // 0 / 2
      {30, 0},            // -1 / 2 truncates to 0
      {29, -1},           // -2 / 2
      {32, 0},  {33, 1},
  };
  for (const auto& c : cases) {
    const IconOrigin origin = MinimizedIconOrigin(c.client, c.client, kLargeIconSize, kLargeIconSize);
    EXPECT_EQ(origin, (IconOrigin{c.expected, c.expected})) << "client " << c.client;
  }
  // Width and height are independent.
  EXPECT_EQ(MinimizedIconOrigin(36, 29, 32, 32), (IconOrigin{2, -1}));
}

}  // namespace
}  // namespace kelvane
