// A whole run against the models: the keyword box's text as the view gives
// it (any ASCII bytes, any length), a keyword file and an input of any
// bytes, both taken as CP932 (the models know no conversion), and
// an output that may exist already, with the question answered Yes or No.
// The outcome, the status line and the output file must be what the models
// of the box, the keyword file and the pass give; a declined question must
// leave the old output byte for byte.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filter/run_command.h"
#include "filter/status_text.h"
#include "fuzz_input.h"
#include "output_dir.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "reference_model.h"
#include "test_files.h"

using kelvane::fuzz::Check;
using kelvane::fuzz::FuzzInput;

namespace {

class ScriptedView : public kelvane::RunView {
 public:
  void SetStatusText(std::string_view sentence) override { statuses.emplace_back(sentence); }
  std::string GetKeywordText() override { return box; }

  std::string box;
  std::vector<std::string> statuses;
};

class ScriptedOwner : public kelvane::MessageBoxOwner {
 public:
  int ShowMessageBox(std::string_view, unsigned) override {
    ++questions;
    return answer;
  }
  int answer = kelvane::IDYES;
  int questions = 0;
};

void WriteBytes(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) kelvane::fuzz::Fail("create a file of the run");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) kelvane::fuzz::Fail("write a file of the run");
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  // ASCII is the same bytes in the box and in CP932.
  std::string box(in.Take(in.Word() % 400));
  for (char& c : box) c = static_cast<char>(c & 0x7F);
  const std::string ini(in.Take(in.Word() % 4000));
  const std::string log(in.Rest());

  // The keyword file is looked up in the current directory: the run works
  // in the targets' own directory, and the fuzzer's comes back afterwards
  // (it reads its corpus by relative names).
  const int previousDirectory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const std::string input = kelvane::fuzz::OutputDir::FreshPath("in.txt");
  const std::string output = kelvane::fuzz::OutputDir::FreshPath("inJ.txt");
  const std::string iniPath = kelvane::fuzz::OutputDir::FreshPath("kelvane.ini");
  const std::string directory = input.substr(0, input.rfind('/'));
  if (::chdir(directory.c_str()) != 0) kelvane::fuzz::Fail("chdir");
  WriteBytes(input, log);
  WriteBytes(iniPath, ini);
  const bool outputExists = (flags & 1) != 0;
  const std::string oldOutput = "an earlier output\r\n";
  if (outputExists) WriteBytes(output, oldOutput);

  ScriptedView view;
  view.box = box;
  ScriptedOwner owner;
  owner.answer = (flags & 2) != 0 ? kelvane::IDNO : kelvane::IDYES;
  const kelvane::RunOutcome outcome =
      kelvane::RunRecordFilter(input, view, owner, kelvane::DefaultFileSystem(), kelvane::EncodingChoice::kCp932);

  Check(owner.questions == (outputExists ? 1 : 0), "the question is asked only for an existing output");
  if (outputExists && owner.answer == kelvane::IDNO) {
    Check(outcome == kelvane::RunOutcome::kOverwriteDeclined, "declined outcome");
    Check(view.statuses.empty(), "a declined run leaves the status line");
    Check(kelvane::testing::ReadFile(output) == oldOutput, "a declined run leaves the output");
  } else {
    const kelvane::model::FilterResult expected = kelvane::model::RunPass(log, box, ini);
    Check(outcome == (expected.stopped ? kelvane::RunOutcome::kRecordLimit : kelvane::RunOutcome::kFinished),
          "outcome");
    Check(view.statuses.size() == 1 &&
              view.statuses[0] == (expected.stopped ? kelvane::kStatusRecordLimit : kelvane::kStatusFinished),
          "status sentence");
    Check(kelvane::testing::ReadFile(output) == kelvane::model::TextModeWritten(kelvane::model::Join(expected.written)),
          "output file");
  }
  Check(kelvane::testing::ReadFile(input) == log, "the input is never changed");
  Check(kelvane::testing::ReadFile(iniPath) == ini, "the keyword file is never changed");
  if (previousDirectory < 0 || ::fchdir(previousDirectory) != 0) kelvane::fuzz::Fail("fchdir");
  ::close(previousDirectory);
  return 0;
}
