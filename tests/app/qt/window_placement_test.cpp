// Where the dialog's window goes: the whole frame centred on the work area.
#include "app/qt/window_placement.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kelvane {
namespace {

struct PlacementCase {
  const char* name;
  QSize client;
  QMargins frame;  // left, top, right, bottom
  QRect area;
  QPoint origin;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

const PlacementCase kCases[] = {
    // No window manager: the client area is the window.
    {"no_frame", {189, 250}, {0, 0, 0, 0}, {0, 0, 1024, 768}, {417, 259}},
    // A title bar of 20 pixels and 1-pixel borders: the frame, 191 x 271,
    // is centred, not the client area (which would leave the window 10
    // pixels high).
    {"title_bar", {189, 250}, {1, 20, 1, 1}, {0, 0, 1024, 768}, {416, 248}},
    {"panel_above", {189, 250}, {1, 20, 1, 1}, {0, 30, 1024, 738}, {416, 263}},
    {"second_screen", {189, 250}, {4, 24, 4, 4}, {1024, 0, 1280, 1024}, {1024 + 541, 373}},
    {"odd_sizes", {190, 251}, {0, 0, 0, 0}, {0, 0, 1023, 767}, {416, 258}},
    // Larger than the area: the title bar stays on the screen.
    {"larger_than_area", {800, 700}, {1, 20, 1, 1}, {0, 0, 640, 480}, {0, 0}},
    {"larger_on_an_offset_area", {800, 700}, {1, 20, 1, 1}, {100, 50, 640, 480}, {100, 50}},
};

class CentredFrameOriginTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(CentredFrameOriginTest, CentresTheWholeFrame) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(CentredFrameOrigin(c.client, c.frame, c.area), c.origin);
}

INSTANTIATE_TEST_SUITE_P(Cases, CentredFrameOriginTest, ::testing::ValuesIn(kCases), testing::CaseName());

}  // namespace
}  // namespace kelvane
