#include "platform/message_box.h"

namespace kelvane {
namespace {
CMessageBoxOwner* g_owner = nullptr;
}

void SetMessageBoxOwner(CMessageBoxOwner* owner) { g_owner = owner; }
CMessageBoxOwner* GetMessageBoxOwner() { return g_owner; }

int AfxMessageBox(std::string_view text, unsigned style) {
  if (g_owner != nullptr) return g_owner->ShowMessageBox(text, style);
  return (style & 0x0F) == MB_YESNO ? IDNO : IDOK;
}

}  // namespace kelvane
