// The main dialog's template IDD_RECORDFILTER_DIALOG: its caption, font,
// client size and controls, in dialog units, in template order (which is
// also the tab order). The dialog builds itself from these and nothing else.
#pragma once

namespace kelvane {

inline constexpr int IDD_RECORDFILTER_DIALOG = 102;
inline constexpr int IDC_KEYWORDS = 1000;
inline constexpr int IDC_RUN = 1001;
inline constexpr int IDC_STATUS = 1002;
inline constexpr int IDR_MAINFRAME = 128;

inline constexpr char kDialogCaption[] = "KelvaneVer1.1Hello";

// The template's face, then the faces taken where it is missing.
inline constexpr char kDialogFontFace[] = "ＭＳ Ｐ明朝";
inline constexpr char kFallbackFontFace[] = "IPAPMincho";
inline constexpr int kDialogFontPoints = 11;

// A rectangle in dialog units: a quarter of the font's average character
// width across, an eighth of its height down.
struct DialogRect {
  int x;
  int y;
  int cx;
  int cy;
};

inline constexpr int kDialogWidthUnits = 84;
inline constexpr int kDialogHeightUnits = 125;

inline constexpr DialogRect kStatusRect = {7, 7, 70, 21};
inline constexpr DialogRect kKeywordsRect = {7, 38, 69, 63};
inline constexpr DialogRect kRunRect = {15, 104, 50, 14};

inline constexpr char kRunButtonText[] = "実行";

// The large-icon size (SM_CXICON x SM_CYICON) the icon is loaded and
// painted at.
inline constexpr int kLargeIconSize = 32;

}  // namespace kelvane
