// The names the platform layer shares with Windows, beside the real
// <windows.h> and C runtime, included first as any Windows source would:
// every header of platform/ compiles after them, the macros keep their
// values, and code written with them means what it means with ours.
#include <windows.h>

#include <stdlib.h>

#include <cstring>
#include <string>
#include <string_view>

#include "platform/ansi_codepage.h"
#include "platform/file_exception.h"
#include "platform/file_find.h"
#include "platform/file_system.h"
#include "platform/full_path.h"
#include "platform/message_box.h"
#include "platform/path_split.h"
#include "platform/process.h"
#include "platform/stdio_file.h"
#include "platform/terminal.h"
#include "platform/wide_string.h"

#include <gtest/gtest.h>

static_assert(MB_YESNO == 0x04 && MB_ICONQUESTION == 0x20 && MB_ICONINFORMATION == 0x40 && IDYES == 6 && IDNO == 7,
              "a header of platform/ changed a macro of <windows.h>");

namespace kelvane {
namespace {

// As the filter calls them: unqualified, from inside our namespace, where
// ours hide the runtime's of the same name.
std::string OutputNameOf(const char* path) {
  char drive[kDriveSize];
  char dir[kDirSize];
  char fname[kFnameSize + 1];  // and the "J"
  char ext[kExtSize];
  _splitpath(path, drive, dir, fname, ext);
  std::strcat(fname, "J");
  char out[kDriveSize + kDirSize + kFnameSize + kExtSize];
  _makepath(out, drive, dir, fname, ext);
  return out;
}

class Answering : public MessageBoxOwner {
 public:
  int ShowMessageBox(std::string_view, unsigned style) override {
    styles += std::to_string(style) + " ";
    return IsYesNoBox(style) ? IDNO : IDOK;
  }
  std::string styles;
};

TEST(WindowsHeaderTest, MacroNamesWorkWithTheBoxes) {
  Answering owner;
  EXPECT_EQ(AfxMessageBox(owner, "q", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(AfxMessageBox(owner, "e", MB_OK | MB_ICONSTOP), IDOK);
  EXPECT_EQ(owner.styles, "36 16 ");
}

TEST(WindowsHeaderTest, PathFunctionsAreOurs) {
  EXPECT_EQ(OutputNameOf("D:\\logs\\thread.txt"), "D:\\logs\\threadJ.txt");
  EXPECT_EQ(OutputNameOf("D:\\a.b\\c.d.txt"), "D:\\a.b\\c.dJ.txt");
  EXPECT_EQ(OutputNameOf(".cfg"), "J.cfg");
}

}  // namespace
}  // namespace kelvane
