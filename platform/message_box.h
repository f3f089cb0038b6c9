// The message box through which a run asks its question and a front end
// shows its error boxes.
//
// The run only calls AfxMessageBox; which window or terminal answers is up to
// the front end, which installs itself as the owner at start-up (the dialog
// shows a real box, the command line asks on the terminal or answers from
// its options).
#pragma once

#include <string_view>

namespace kelvane {

enum MessageBoxStyle : unsigned {
  MB_OK = 0x00,
  MB_YESNO = 0x04,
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

class CMessageBoxOwner {
 public:
  virtual ~CMessageBoxOwner() = default;
  // Shows text (UTF-8) modally with the buttons and icon of style; gives the
  // button chosen.
  virtual int ShowMessageBox(std::string_view text, unsigned style) = 0;
};

// Installs the owner of every message box from now on; null removes it.
void SetMessageBoxOwner(CMessageBoxOwner* owner);
CMessageBoxOwner* GetMessageBoxOwner();

// Shows text through the installed owner. Without an owner nobody can
// answer: a Yes/No box gives IDNO, any other IDOK.
int AfxMessageBox(std::string_view text, unsigned style);

}  // namespace kelvane
