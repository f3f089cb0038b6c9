/*
 * Runs the command-line program in a child process and reports how it ended, and records directory
 * trees so that a test can see what a run changed. StartCli forks, redirects and executes; WaitCli
 * then drains both pipes, enforces the deadline and reaps the child, and must follow each
 * successful start. RunCli does both in one go. The fixture runs the program in its own folder and
 * compares a Snapshot taken before with one taken after.
 */
#include "cli/cli_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvane::testing {
namespace {

constexpr uid_t kNobody = 65534;
// Far beyond what any run takes; only a run that blocks ever meets it.
constexpr int kTimeoutSeconds = 120;

// The monotonic clock is unaffected by changes to the system time, which would otherwise shift the
// deadline.
double Now() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// For the forked child only. It leaves by _exit, so that stdio buffers copied from the parent are
// not flushed a second time and no exit handlers run.
[[noreturn]] void ChildFails(const char* what) {
  const std::string message = std::string("child set-up failed: ") + what + "\n";
  (void)!::write(STDERR_FILENO, message.data(), message.size());
  ::_exit(127);
}

}  // namespace

const char* CliPath() { return KELVANE_CLI_PATH; }

bool CanRunUnprivileged() { return ::geteuid() == 0; }

// A failure to start is told by a pid of -1, which WaitCli turns into a run with exit code -1.
CliChild StartCli(const CliRunOptions& options) {
  CliChild child;
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps these ends out of other children, where a stray writing end would hold
  // back the end of file. The copies made by dup2 do not inherit the flag, so the child keeps its
  // standard streams.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return child;

  std::vector<std::string> argStrings{CliPath()};
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(outPipe[1], STDOUT_FILENO) < 0 ||
        ::dup2(errPipe[1], STDERR_FILENO) < 0) {
      ChildFails("redirect");
    }
    // The reading end is closed first, so the first write raises SIGPIPE. The default action is
    // restored because an ignored signal stays ignored across exec.
    if (options.closedOutput) {
      int closed[2];
      if (::pipe(closed) != 0 || ::close(closed[0]) != 0 || ::dup2(closed[1], STDOUT_FILENO) < 0) {
        ChildFails("closed output");
      }
      ::close(closed[1]);
      ::signal(SIGPIPE, SIG_DFL);
    }
    // The program is executed after this, so a relative program path would be looked up from the
    // new directory.
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ChildFails("chdir");
    if (options.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ChildFails("setrlimit");
    }
    if (options.openFileLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.openFileLimit), static_cast<rlim_t>(options.openFileLimit)};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ChildFails("setrlimit");
    }
    if (options.asUnprivileged) {
      // The order matters: once the user is changed, the process may no longer change its groups.
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ChildFails("setuid");
    }
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::execv(argv[0], argv.data());
    ChildFails("exec");
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // The parent's writing ends are closed by now in either case; left open, they would keep WaitCli
  // from ever seeing the end of the output.
  if (pid < 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    return child;
  }
  child.pid = pid;
  child.out = outPipe[0];
  child.err = errPipe[0];
  // Time counts from the start, not from the call to WaitCli.
  child.deadline = Now() + kTimeoutSeconds;
  return child;
}

// Watches both pipes together: reading one to its end first could deadlock with a child blocked on
// the other, full one.
CliRun WaitCli(CliChild& child) {
  CliRun run;
  if (child.pid <= 0) return run;
  const pid_t pid = child.pid;
  const double deadline = child.deadline;
  pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
  // Cleared at once, so a second call returns a default run and does not touch a descriptor or pid
  // that may have been reused.
  child = CliChild{};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    const double left = deadline - Now();
    if (left <= 0) {
      ::kill(pid, SIGKILL);
      run.hung = true;
      break;
    }
    // The extra millisecond makes up for the fraction cut off by the cast, so the wait does not
    // end just short of the deadline and spin.
    if (::poll(fds, 2, static_cast<int>(left * 1000) + 1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char block[65536];
      const ssize_t got = ::read(fds[i].fd, block, sizeof block);
      if (got > 0) {
        sinks[i]->append(block, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }
  int status = 0;
  // Reaps a killed child too, which then reports SIGKILL as its signal.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

CliRun RunCli(const CliRunOptions& options) {
  CliChild child = StartCli(options);
  return WaitCli(child);
}

// Errors end the walk without an exception, so a directory that cannot be opened gives an empty
// map. Links are recorded, not followed.
std::map<std::string, std::string> Snapshot(const std::string& directory) {
  std::map<std::string, std::string> entries;
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(directory, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    const std::string path = it->path().string();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::ostringstream what;
    what << "mode " << std::oct << st.st_mode << std::dec;
    // A directory's size and link count follow its entries, which are
    // compared one by one.
    if (!S_ISDIR(st.st_mode)) what << " size " << st.st_size << " links " << st.st_nlink;
    if (S_ISLNK(st.st_mode)) {
      what << " -> " << std::filesystem::read_symlink(it->path(), ignored).string();
    } else if (S_ISREG(st.st_mode) && (st.st_mode & 0444) != 0) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      const std::string bytes = content.str();
      what << " content " << std::hash<std::string>{}(bytes);
    }
    // The directory must come without a trailing slash: "/tmp/d" gives the key "/a.txt", but
    // "/tmp/d/" would give "a.txt".
    entries[path.substr(directory.size())] = what.str();
  }
  return entries;
}

CliRun CliFixture::Run(std::vector<std::string> args, bool unprivileged, long long fileSizeLimit) {
  CliRunOptions options;
  options.directory = m_dir.path();
  options.args = std::move(args);
  options.asUnprivileged = unprivileged;
  options.fileSizeLimit = fileSizeLimit;
  return RunCli(options);
}

// Goes through the names of both snapshots, so entries made or removed are caught as well. Names
// in changed are skipped, not required to differ.
void CliFixture::ExpectOnlyChanged(const std::map<std::string, std::string>& before,
                                   const std::set<std::string>& changed) {
  const std::map<std::string, std::string> after = Snapshot(m_dir.path());
  std::set<std::string> names;
  for (const auto& entry : before) names.insert(entry.first);
  for (const auto& entry : after) names.insert(entry.first);
  for (const std::string& name : names) {
    if (changed.count(name) != 0) continue;
    const auto b = before.find(name);
    const auto a = after.find(name);
    if (b == before.end()) {
      ADD_FAILURE() << "the run made " << name;
    } else if (a == after.end()) {
      ADD_FAILURE() << "the run removed " << name;
    } else {
      EXPECT_EQ(a->second, b->second) << "the run changed " << name;
    }
  }
}

void CliFixture::ExpectEnded(const CliRun& run) {
  EXPECT_FALSE(run.hung) << "the run blocked and was killed";
  EXPECT_EQ(run.signal, 0) << "the run died of a signal";
}

}  // namespace kelvane::testing
