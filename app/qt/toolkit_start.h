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

// Exit status and the line written, in the user's language, when the
// toolkit cannot start.
inline constexpr int kExitNoDisplay = 1;
const char* NoDisplayText(MessageLanguage language);

// While it lives, the toolkit's messages are held back, and a fatal one (it
// cannot reach a display or load a platform) ends the process with
// NoDisplayText on standard error and kExitNoDisplay: that line comes first,
// then the toolkit's held lines, which say why in its own words. When the
// guard ends the held lines go out as they would have. Held around the
// application object's construction only, so that a fatal error later
// still aborts as it should.
class ToolkitStartGuard {
 public:
  explicit ToolkitStartGuard(MessageLanguage language);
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
