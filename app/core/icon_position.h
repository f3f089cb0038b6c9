// Where the icon goes in a minimised window's client area.
#pragma once

namespace kelvane {

struct IconOrigin {
  int x;
  int y;
  bool operator==(const IconOrigin&) const = default;
};

// The icon's upper left corner for a client area of clientWidth x
// clientHeight and an icon of iconWidth x iconHeight: centred, with an odd
// pixel of slack going to the right and below. Signed, truncating toward
// zero, so a client one pixel smaller than the icon still puts it at 0.
constexpr IconOrigin MinimizedIconOrigin(int clientWidth, int clientHeight, int iconWidth, int iconHeight) {
  return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

}  // namespace kelvane
