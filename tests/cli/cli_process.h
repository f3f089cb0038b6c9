// Runs kelvane-cli as a child process the way a script would, for the tests
// that drive the real binary: in a chosen directory, with its output and
// error captured, optionally as an unprivileged user or under a file-size
// limit, and never for longer than a generous time-out (a child that has
// not ended by then is killed and reported as hanging; no test asserts a
// time beyond that).
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace kelvane::testing {

struct CliRun {
  int exitCode = -1;  // -1 when the child did not exit normally
  int signal = 0;     // the signal that ended it, 0 when it exited
  bool hung = false;  // killed at the time-out
  std::string out;
  std::string err;
};

struct CliRunOptions {
  std::string directory;           // the child's current directory
  std::vector<std::string> args;   // after the program name
  bool asUnprivileged = false;     // as user and group nobody (65534)
  long long fileSizeLimit = -1;    // RLIMIT_FSIZE in bytes, -1 for none
};

// The path of the kelvane-cli under test.
const char* CliPath();

CliRun RunCli(const CliRunOptions& options);

// True when the tests may run a child as another user (they run as root).
bool CanRunUnprivileged();

// A snapshot of a directory tree: each entry's type, mode, size, link
// target and content, so that a test can tell exactly what a run changed.
std::map<std::string, std::string> Snapshot(const std::string& directory);

}  // namespace kelvane::testing
