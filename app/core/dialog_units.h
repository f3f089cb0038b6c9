// Dialog units to pixels, computed the way the dialog manager computes them
// from the dialog's font, so that every control sits where the template puts
// it whatever face and size the font came out as.
#pragma once

#include "res/dialog_template.h"

namespace kelvane {

struct DialogBaseUnits {
  int cx;  // average character width, in pixels
  int cy;  // character height, in pixels
};

struct PixelRect {
  int x;
  int y;
  int width;
  int height;
  bool operator==(const PixelRect&) const = default;
};

// alphabetWidth is the width in pixels of "A".."Z" followed by "a".."z" in
// the font; fontHeight the font's character height. The average width is
// that of the 52 letters, rounded to the nearest pixel.
DialogBaseUnits BaseUnitsFromFont(int alphabetWidth, int fontHeight);

// a * b / c rounded half away from zero, as the platform's MulDiv.
int MulDiv(int a, int b, int c);

// The rectangle in pixels: x and width scaled by cx / 4, y and height by
// cy / 8, each rounded on its own.
PixelRect MapDialogRect(const DialogRect& rect, DialogBaseUnits units);

// The font's pixel height for a size in points on a screen of dpi dots per
// inch, rounded as the platform rounds it.
int PointsToPixels(int points, int dpi);

}  // namespace kelvane
