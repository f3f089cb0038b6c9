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
// Normal weight, not italic, the default character set.
inline constexpr int kDialogFontWeight = 0;
inline constexpr int kDialogFontItalic = 0;
inline constexpr int kDialogFontCharset = 1;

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

// The window styles of the template. The toolkit build gets the same
// behaviour from its own window flags; the Windows build's resource script
// is generated from these lines.
// WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
inline constexpr unsigned kDialogStyle = 0x90C800C0;
// WS_EX_APPWINDOW | WS_EX_ACCEPTFILES
inline constexpr unsigned kDialogExStyle = 0x00040010;
// WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT
inline constexpr unsigned kStatusStyle = 0x50020000;
// WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_MULTILINE |
// ES_AUTOVSCROLL | ES_WANTRETURN
inline constexpr unsigned kKeywordsStyle = 0x50811044;
// WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON
inline constexpr unsigned kRunStyle = 0x50010001;

// Every resource of the program is Japanese (LANG_JAPANESE, SUBLANG_DEFAULT).
inline constexpr unsigned kResourceLanguage = 0x0411;

// The large-icon size (SM_CXICON x SM_CYICON) the icon is loaded and
// painted at.
inline constexpr int kLargeIconSize = 32;

}  // namespace kelvane
