// What the dialog needs of the toolkit around its application object: the
// options the toolkit takes from the command line itself, a start that
// fails with a message and status 1 where there is no display rather than
// the toolkit's abort, and an end that waits for nothing.
#pragma once

#include <span>

#include "app/core/command_line.h"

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
class ToolkitStartGuard {
 public:
  ToolkitStartGuard();
  ~ToolkitStartGuard();
  ToolkitStartGuard(const ToolkitStartGuard&) = delete;
  ToolkitStartGuard& operator=(const ToolkitStartGuard&) = delete;
};

// Ends the process once the dialog has ended: standard output and error
// flushed, then gone, without the toolkit's teardown (its connections to the
// display and the session's buses, its threads, the static objects), which
// has nothing left to save and may wait on any of them. Only where the
// program holds the clipboard or the selection (text copied from the box)
// does it return, so that the toolkit's teardown hands that text on to the
// desktop's clipboard keeper; the caller then returns from main. Under the
// leak checker the leak check runs first.
void EndProcessAtOnce(int status);

}  // namespace kelvane
