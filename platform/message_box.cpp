/*
 * Passes each box to its owner and returns the answer unchanged.
 */
#include "platform/message_box.h"

namespace kelvane {

int AfxMessageBox(MessageBoxOwner& owner, std::string_view text, unsigned style) {
  return owner.ShowMessageBox(text, style);
}

}  // namespace kelvane
