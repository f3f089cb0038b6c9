// Runs kelvane-cli as a child process the way a script would, for the tests
// that drive the real binary: in a chosen directory, with its output and
// error captured, optionally as an unprivileged user or under a file-size
// limit, and never for longer than a generous time-out (a child that has
// not ended by then is killed and reported as hanging; no test asserts a
// time beyond that).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace kelvane::testing {

struct CliRun {
  int exitCode = -1;  // -1 when the child did not exit normally
  int signal = 0;     // the signal that ended it, 0 when it exited
  bool hung = false;  // killed at the time-out
  std::string out;
  std::string err;
};

struct CliRunOptions {
  std::string directory;          // the child's current directory
  std::vector<std::string> args;  // after the program name
  bool asUnprivileged = false;    // as user and group nobody (65534)
  long long fileSizeLimit = -1;   // RLIMIT_FSIZE in bytes, -1 for none
  long long openFileLimit = -1;   // RLIMIT_NOFILE, -1 for none
  // Standard output is a pipe whose reading end is closed before the start,
  // as after "| head -1" has read its line, with SIGPIPE at its default
  // (ending the process) whatever this process does with it.
  bool closedOutput = false;
};

// The path of the kelvane-cli under test.
const char* CliPath();

CliRun RunCli(const CliRunOptions& options);

// A kelvane-cli started by StartCli and not yet waited for, so that several
// can run at once. Their output waits in the pipes meanwhile, so it must stay
// small.
struct CliChild {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
  double deadline = 0;
};
CliChild StartCli(const CliRunOptions& options);
// Collects the run, as RunCli does; the child is then spent.
CliRun WaitCli(CliChild& child);

// True when the tests may run a child as another user (they run as root).
bool CanRunUnprivileged();

// A snapshot of a directory tree: each entry's type, mode, size, link
// target and content, so that a test can tell exactly what a run changed.
// Keys are the paths below the directory, each beginning with '/'.
std::map<std::string, std::string> Snapshot(const std::string& directory);

// A fresh directory to run kelvane-cli in, and the checks every such test
// makes.
class CliFixture : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return m_dir / name; }

  CliRun Run(std::vector<std::string> args, bool unprivileged = false, long long fileSizeLimit = -1);

  // Every entry of the directory but those named (as Snapshot names them) is
  // as it was.
  void ExpectOnlyChanged(const std::map<std::string, std::string>& before, const std::set<std::string>& changed);

  // The run ended by itself, neither blocked nor killed by a signal.
  static void ExpectEnded(const CliRun& run);

  TempDir m_dir;
};

}  // namespace kelvane::testing
