// A helper of the tests of processes meeting on one file: it takes files the
// way a run does and holds them until told to go on, so that a test knows
// what another process holds while it starts kelvane-cli beside it.
//
//   held_run run FILE KEYWORDS  a run on FILE with KEYWORDS as the box text
//                               (an existing output is replaced), halted
//                               right after it has opened the input,
//                               kelvane.ini and the output
//   held_run run-at POINT WAY FILE KEYWORDS
//                               the same run, halted at POINT: "open" (as
//                               above), "write" (as the output's second
//                               block is written) or "publish" (once the
//                               output is whole, before it takes its name);
//                               WAY "nameless" makes the output as the
//                               system's file seam does, "named" under a
//                               temporary name as where the file system
//                               makes no nameless files (POSIX only)
//   held_run read PATH          PATH open for reading
//   held_run write PATH         PATH created or emptied, open for writing
//
// Once it holds its files it writes "held" and a LF on standard output and
// waits until standard input gives a byte or ends. Then it finishes, writes
// the status line (or "closed") and exits 0. When it cannot take its files
// it writes what it got instead of "held" (the status line, or "refused")
// and exits 1. A run that fails after it was held writes the status line
// and then the failure's message, and exits 3. A run's status line starts
// as the drop's sentence, as in the front ends.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "fault_file_system.h"
#include "filter/run_command.h"
#include "filter/status_text.h"
#include "platform/file_exception.h"
#include "platform/file_system.h"
#include "platform/full_path.h"
#include "platform/message_box.h"
#include "platform/stdio_file.h"
#ifndef _WIN32
#include "platform/posix/posix_file_system.h"
#endif

namespace {

void Say(std::string_view line) {
  const std::string text = std::string(line) + "\n";
  // A line is a few bytes; Windows counts them in an unsigned int.
  (void)!::write(STDOUT_FILENO, text.data(), static_cast<unsigned>(text.size()));
}

void WaitForGo() {
  char byte;
  while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
  }
}

class HeldView : public kelvane::RunView, public kelvane::MessageBoxOwner {
 public:
  explicit HeldView(std::string keywords, bool halt = true) : m_keywords(std::move(keywords)), m_halt(halt) {}

  void SetStatusText(std::string_view sentence) override { m_status.assign(sentence); }
  // The run takes the box text once its three files are open.
  std::string GetKeywordText() override {
    m_held = true;
    if (m_halt) {
      Say("held");
      WaitForGo();
    }
    return m_keywords;
  }
  int ShowMessageBox(std::string_view, unsigned) override { return kelvane::IDYES; }

  const std::string& status() const { return m_status; }
  bool held() const { return m_held; }

 private:
  std::string m_keywords;
  bool m_halt;
  std::string m_status;
  bool m_held = false;
};

// A run halted at a point of its output's life; see the usage above.
int HoldRunAt(const std::string& point, const std::string& way, const char* file, const char* keywords) {
  using kelvane::testing::Fault;
  using kelvane::testing::FileCall;
#ifdef _WIN32
  if (way != "nameless") return 2;
  kelvane::FileSystem& base = kelvane::DefaultFileSystem();
#else
  kelvane::PosixFileSystem named(false);
  kelvane::FileSystem& base = way == "named" ? static_cast<kelvane::FileSystem&>(named) : kelvane::DefaultFileSystem();
#endif
  kelvane::testing::FaultFileSystem files(base);
  const std::string input = kelvane::MakeFullPath(file);
  files.SetRule([&](const kelvane::testing::FileCallInfo& call) {
    const bool halt = (point == "write" && call.call == FileCall::kWrite && call.ofKind == 1) ||
                      (point == "publish" && call.call == FileCall::kPublish);
    if (halt) {
      Say("held");
      WaitForGo();
    }
    return Fault::Pass();
  });
  HeldView view(keywords, point == "open");
  view.SetStatusText(kelvane::kStatusDropped);
  try {
    kelvane::RunRecordFilter(input, view, view, files);
  } catch (const kelvane::CFileException& e) {
    Say(view.status());
    Say(e.GetErrorMessage());
    return 3;
  }
  Say(view.status());
  return 0;
}

int HoldRun(const char* file, const char* keywords) {
  HeldView view(keywords);
  view.SetStatusText(kelvane::kStatusDropped);
  try {
    kelvane::RunRecordFilter(kelvane::MakeFullPath(file), view, view, kelvane::DefaultFileSystem());
  } catch (const kelvane::CFileException& e) {
    Say(view.status());
    Say(e.GetErrorMessage());
    return 3;
  }
  Say(view.status());
  return view.held() ? 0 : 1;
}

int HoldFile(const char* path, unsigned mode) {
  kelvane::CStdioFile file;
  if (!file.Open(path, mode)) {
    Say("refused");
    return 1;
  }
  Say("held");
  WaitForGo();
  file.Close();
  Say("closed");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using kelvane::CStdioFile;
  if (argc == 4 && std::strcmp(argv[1], "run") == 0) return HoldRun(argv[2], argv[3]);
  if (argc == 6 && std::strcmp(argv[1], "run-at") == 0) return HoldRunAt(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 3 && std::strcmp(argv[1], "read") == 0) return HoldFile(argv[2], CStdioFile::modeRead);
  if (argc == 3 && std::strcmp(argv[1], "write") == 0) {
    return HoldFile(argv[2], CStdioFile::modeCreate | CStdioFile::modeWrite);
  }
  Say("usage: held_run run FILE KEYWORDS | run-at POINT WAY FILE KEYWORDS | read PATH | write PATH");
  return 2;
}
