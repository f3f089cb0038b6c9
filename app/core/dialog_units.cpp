/*
 * Scales dialog units and point sizes to pixels, with MulDiv doing the rounding for both.
 */
#include "app/core/dialog_units.h"

#include <cstdint>
#include <cstdlib>

namespace kelvane {

DialogBaseUnits BaseUnitsFromFont(int alphabetWidth, int fontHeight) {
  // Half pixels first, then rounded: (w / 26 + 1) / 2 is w / 52 to the
  // nearest whole pixel.
  return {(alphabetWidth / 26 + 1) / 2, fontHeight};
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // Widened before multiplying, so that the product of two 32-bit values cannot overflow.
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  // Half the divisor, added to the magnitude, rounds halves away from zero: -7 * 1 / 2 gives (7 +
  // 1) / 2 = 4, then -4.
  const std::int64_t half = std::llabs(c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

PixelRect MapDialogRect(const DialogRect& rect, DialogBaseUnits units) {
  return {MulDiv(rect.x, units.cx, 4), MulDiv(rect.y, units.cy, 8), MulDiv(rect.cx, units.cx, 4),
          MulDiv(rect.cy, units.cy, 8)};
}

int PointsToPixels(int points, int dpi) { return MulDiv(points, dpi, 72); }

}  // namespace kelvane
