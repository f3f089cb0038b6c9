// What the program tells the toolkit about itself: its name, the version of
// its version block and the desktop entry it belongs to.
#pragma once

namespace kelvane {

// Needs the application object; call it before the dialog is made.
void SetApplicationIdentity();

}  // namespace kelvane
