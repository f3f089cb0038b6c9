// The names the platform layer shares with Windows, compiled the way a
// Windows build sees them: <windows.h> defines the message-box styles and
// results as macros and its C runtime declares _splitpath and _makepath, all
// before our headers are read. This file makes the same definitions and
// declarations first, then includes every header of platform/; that it
// compiles at all is most of the test.
#define MB_OK 0x00000000L
#define MB_YESNO 0x00000004L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONSTOP 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

#include <cstring>
#include <string>
#include <string_view>

extern "C" {
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
}

#include "platform/ansi_codepage.h"
#include "platform/file_exception.h"
#include "platform/file_find.h"
#include "platform/file_system.h"
#include "platform/full_path.h"
#include "platform/message_box.h"
#include "platform/path_split.h"
#include "platform/process.h"
#include "platform/stdio_file.h"

#include <gtest/gtest.h>

// The macros are still there after our headers, with their own values.
static_assert(MB_YESNO == 0x00000004L && IDNO == 7, "a header of platform/ changed a macro of Windows");

// As the filter calls them: unqualified, from inside our namespace, where
// our own functions hide the runtime's. Were the runtime's taken, this would
// not link: they are declared above and defined nowhere here.
namespace kelvane {
namespace {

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

}  // namespace
}  // namespace kelvane

// Code written with the Windows names means the same with the macros.
namespace {

class Answering : public kelvane::MessageBoxOwner {
 public:
  int ShowMessageBox(std::string_view, unsigned style) override {
    styles += std::to_string(style) + " ";
    return kelvane::IsYesNoBox(style) ? IDNO : IDOK;
  }
  std::string styles;
};

// Captured while the macros stand, compared with our names once they are gone.
constexpr long kWindowsStyles[] = {MB_OK, MB_YESNO, MB_TYPEMASK, MB_ICONSTOP, MB_ICONQUESTION};
constexpr long kWindowsResults[] = {IDOK, IDCANCEL, IDYES, IDNO};

TEST(WindowsNamesTest, MacroNamesWorkWithTheBoxes) {
  Answering owner;
  EXPECT_EQ(kelvane::AfxMessageBox(owner, "q", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(kelvane::AfxMessageBox(owner, "e", MB_OK | MB_ICONSTOP), IDOK);
  EXPECT_EQ(owner.styles, "36 16 ");
}

TEST(WindowsNamesTest, OurPathFunctionsAreNotTheRuntimes) {
  EXPECT_EQ(kelvane::OutputNameOf("D:\\logs\\thread.txt"), "D:\\logs\\threadJ.txt");
  EXPECT_EQ(kelvane::OutputNameOf("/home/u/a.b/log"), "/home/u/a.b/logJ");
  // Qualified from outside, the same.
  char drive[kelvane::kDriveSize];
  char dir[kelvane::kDirSize];
  char fname[kelvane::kFnameSize];
  char ext[kelvane::kExtSize];
  kelvane::_splitpath("D:\\logs\\thread.txt", drive, dir, fname, ext);
  EXPECT_STREQ(drive, "D:");
  EXPECT_STREQ(dir, "\\logs\\");
  EXPECT_STREQ(fname, "thread");
  EXPECT_STREQ(ext, ".txt");
  char path[kelvane::kDriveSize + kelvane::kDirSize + kelvane::kFnameSize + kelvane::kExtSize];
  kelvane::_makepath(path, drive, dir, "threadJ", ext);
  EXPECT_STREQ(path, "D:\\logs\\threadJ.txt");
}

}  // namespace

#undef MB_OK
#undef MB_YESNO
#undef MB_TYPEMASK
#undef MB_ICONSTOP
#undef MB_ICONQUESTION
#undef IDOK
#undef IDCANCEL
#undef IDYES
#undef IDNO

namespace {

TEST(WindowsNamesTest, OurValuesAreThoseOfWindows) {
  const long ours[] = {kelvane::MB_OK, kelvane::MB_YESNO, kelvane::MB_TYPEMASK, kelvane::MB_ICONSTOP,
                       kelvane::MB_ICONQUESTION};
  for (std::size_t i = 0; i < std::size(ours); ++i) EXPECT_EQ(ours[i], kWindowsStyles[i]) << "style " << i;
  const long results[] = {kelvane::IDOK, kelvane::IDCANCEL, kelvane::IDYES, kelvane::IDNO};
  for (std::size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], kWindowsResults[i]) << "result " << i;
}

}  // namespace
