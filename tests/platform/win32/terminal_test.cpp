// Tests of the command line's arguments and standard streams on Windows.
// That text reaches a console as characters whatever the console's code
// page is checked end to end (tests/cli/end_to_end_test.sh), on the console
// Wine makes of a terminal; here, that anywhere else it goes as its bytes.
#include "platform/terminal.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/wide_string.h"
#include "scratch_folder.h"

namespace kelvane::win32 {
namespace {

TEST(WriteToTerminalTest, FileGetsTheBytesThemselves) {
  ScratchFolder folder;
  const std::string path = folder / "out.txt";
  std::FILE* file = _wfopen(Utf8ToWide(path).c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  const std::string text = "\xE7\xB7\xA8\xE9\x9B\x86\n";  // 編集 and a LF
  EXPECT_TRUE(WriteToTerminal(file, text));
  std::fclose(file);
  EXPECT_EQ(ReadWholeFile(path), text);
}

TEST(ProgramArgumentsTest, ComeFromTheWideCommandLine) {
  // The narrow argv of the C runtime is in the ANSI code page; what counts
  // is the command line the system holds, so argv is not even looked at.
  char name[] = "ignored";
  char* argv[] = {name, nullptr};
  const std::vector<std::string> arguments = ProgramArguments(1, argv);
  ASSERT_FALSE(arguments.empty());
  const std::string self = arguments.front();
  EXPECT_NE(self.find("kelvane_win32_platform_tests"), std::string::npos) << self;
}

}  // namespace
}  // namespace kelvane::win32
