// What the command line needs of its arguments and its standard streams, the
// same on every system: arguments as the program's own UTF-8 (POSIX hands
// them over as the locale's bytes, Windows as UTF-16), and text that reaches
// a terminal as characters whatever the terminal's code page.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The program's arguments, its own name first. On POSIX they are argv as
// given, the bytes of the locale's charset; on Windows the command line the
// system holds as UTF-16, split by the system's own rules
// (CommandLineToArgvW) and converted to UTF-8, so that a Japanese file name
// or keyword arrives whole whatever the code page of the console.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Standard output and standard error carry exactly the bytes written to
// them: on Windows they are put in binary mode, so that a LF stays a LF (as
// on POSIX) instead of becoming CR LF. A write to a pipe that nobody reads
// any more fails like any other failed write instead of ending the process
// (on POSIX SIGPIPE is ignored). Called once at start-up.
void PrepareStandardStreams();

// Writes text to stream. Text for a Windows console goes to it as
// characters, so that Japanese shows whatever the console's code page;
// anywhere else (a file, a pipe, a POSIX terminal) text goes as its bytes.
// False when not all of it was written.
bool WriteToTerminal(std::FILE* stream, std::string_view text);

}  // namespace kelvane
