// The message box through which a run asks its question and a front end
// shows its error boxes.
//
// A box always has an owner, handed to AfxMessageBox by whoever shows it:
// the dialog shows a real box on itself, the command line asks on the
// terminal or answers from its options. Nothing here is process-wide.
//
// The style bits and the results have the names and values of the Windows
// message box. <windows.h> defines the same names as macros; included
// before this header, its macros are set aside while our enumerators are
// declared and come back afterwards, with the same values, so that code
// using either compiles and means the same.
#pragma once

#include <string_view>

#pragma push_macro("MB_OK")
#pragma push_macro("MB_YESNO")
#pragma push_macro("MB_TYPEMASK")
#pragma push_macro("MB_ICONSTOP")
#pragma push_macro("MB_ICONQUESTION")
#pragma push_macro("MB_ICONINFORMATION")
#pragma push_macro("IDOK")
#pragma push_macro("IDCANCEL")
#pragma push_macro("IDYES")
#pragma push_macro("IDNO")
#undef MB_OK
#undef MB_YESNO
#undef MB_TYPEMASK
#undef MB_ICONSTOP
#undef MB_ICONQUESTION
#undef MB_ICONINFORMATION
#undef IDOK
#undef IDCANCEL
#undef IDYES
#undef IDNO

namespace kelvane {

enum MessageBoxStyle : unsigned {
  MB_OK = 0x00,
  MB_YESNO = 0x04,
  // The bits of a style that choose the buttons; MB_OK and MB_YESNO are two
  // of their values.
  MB_TYPEMASK = 0x0F,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONINFORMATION = 0x40,
};

enum MessageBoxResult : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDYES = 6,
  IDNO = 7,
};

}  // namespace kelvane

#pragma pop_macro("MB_OK")
#pragma pop_macro("MB_YESNO")
#pragma pop_macro("MB_TYPEMASK")
#pragma pop_macro("MB_ICONSTOP")
#pragma pop_macro("MB_ICONQUESTION")
#pragma pop_macro("MB_ICONINFORMATION")
#pragma pop_macro("IDOK")
#pragma pop_macro("IDCANCEL")
#pragma pop_macro("IDYES")
#pragma pop_macro("IDNO")

namespace kelvane {

class MessageBoxOwner {
 public:
  virtual ~MessageBoxOwner() = default;
  // Shows text (UTF-8) modally with the buttons and icon of style; gives the
  // button chosen.
  virtual int ShowMessageBox(std::string_view text, unsigned style) = 0;
};

// True when style asks for the buttons Yes and No.
constexpr bool IsYesNoBox(unsigned style) { return (style & MB_TYPEMASK) == MB_YESNO; }

// Shows text in a box owned by owner, modal to it, and gives the button
// chosen: IDOK for MB_OK, IDYES or IDNO for MB_YESNO.
int AfxMessageBox(MessageBoxOwner& owner, std::string_view text, unsigned style);

}  // namespace kelvane
