// What the dialog needs of the toolkit before its application object
// exists: the options the toolkit takes from the command line itself, and a
// start that fails with a message and status 1 where there is no display,
// rather than the toolkit's abort.
#pragma once

#include <span>

#include "app/command_line.h"

namespace kelvane {

// The options Qt and its X11 platform take out of argv, as Qt 6 knows them.
std::span<const ToolkitOption> ToolkitCommandLineOptions();

// Exit status and the line written when the toolkit cannot start.
inline constexpr int kExitNoDisplay = 1;
inline constexpr char kNoDisplayText[] = "kelvane: the dialog cannot be shown: there is no display to show it on\n";

// While it lives, a fatal message of the toolkit (it cannot reach a display
// or load a platform) ends the process with kNoDisplayText on standard error
// and kExitNoDisplay, after the toolkit's own lines have said why. Held
// around the application object's construction only, so that a fatal error
// later still aborts as it should.
class CToolkitStartGuard {
 public:
  CToolkitStartGuard();
  ~CToolkitStartGuard();
  CToolkitStartGuard(const CToolkitStartGuard&) = delete;
  CToolkitStartGuard& operator=(const CToolkitStartGuard&) = delete;
};

}  // namespace kelvane
