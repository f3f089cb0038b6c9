// The folder the Start-menu shortcut starts kelvane.exe in: where it is,
// what the first start leaves in it, and that nothing of the user's is ever
// replaced.
#include "app/win32/desktop_folder.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kelvane/first_keyword_file.h"
#include "platform/wide_string.h"
#include "test_support.h"

namespace kelvane {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string CurrentDir() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(std::size(buffer)), buffer);
  return WideToUtf8(std::wstring_view(buffer, length));
}

bool SetCurrentDir(const std::string& dir) { return SetCurrentDirectoryW(Utf8ToWide(dir).c_str()) != 0; }

bool MakeFolder(const std::string& dir) { return CreateDirectoryW(Utf8ToWide(dir).c_str(), nullptr) != 0; }

// The account's roaming application data as the environment names it, a
// road to the folder other than the known-folder call the program makes.
TEST(DesktopFolderTest, IsKelvaneInTheRoamingApplicationData) {
  const wchar_t* appData = _wgetenv(L"APPDATA");
  ASSERT_NE(appData, nullptr);
  const std::string expected = WideToUtf8(appData) + "\\kelvane";
  EXPECT_EQ(CompareStringOrdinal(Utf8ToWide(DesktopFolderPath()).c_str(), -1, Utf8ToWide(expected).c_str(), -1, TRUE),
            CSTR_EQUAL)
      << DesktopFolderPath() << " is not " << expected;
}

enum class Left { kFirstFile, kUserFile, kFolder, kNothing };

struct FolderCase {
  const char* name;
  // Makes what is there before the start, given the folder's parent and
  // the folder.
  void (*prepare)(const std::string& parent, const std::string& folder);
  bool entered;
  Left ini;               // what is at folder\kelvane.ini afterwards
  const char* userBytes;  // for kUserFile: its bytes, unchanged
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

const FolderCase kFolderCases[] = {
    {"missing_with_parents", [](const std::string&, const std::string&) {}, true, Left::kFirstFile, nullptr},
    {"folder_without_ini",
     [](const std::string& parent, const std::string& folder) {
       ASSERT_TRUE(MakeFolder(parent));
       ASSERT_TRUE(MakeFolder(folder));
     },
     true, Left::kFirstFile, nullptr},
    {"user_ini_kept",
     [](const std::string& parent, const std::string& folder) {
       ASSERT_TRUE(MakeFolder(parent));
       ASSERT_TRUE(MakeFolder(folder));
       WriteFile(folder + "\\kelvane.ini", "spam\r\n");
     },
     true, Left::kUserFile, "spam\r\n"},
    {"empty_user_ini_kept",
     [](const std::string& parent, const std::string& folder) {
       ASSERT_TRUE(MakeFolder(parent));
       ASSERT_TRUE(MakeFolder(folder));
       WriteFile(folder + "\\kelvane.ini", "");
     },
     true, Left::kUserFile, ""},
    {"read_only_user_ini_kept",
     [](const std::string& parent, const std::string& folder) {
       ASSERT_TRUE(MakeFolder(parent));
       ASSERT_TRUE(MakeFolder(folder));
       WriteFile(folder + "\\kelvane.ini", "ad\r\n");
       ASSERT_TRUE(SetFileAttributesW(Utf8ToWide(folder + "\\kelvane.ini").c_str(), FILE_ATTRIBUTE_READONLY));
     },
     true, Left::kUserFile, "ad\r\n"},
    {"a_folder_of_its_name_left_alone",
     [](const std::string& parent, const std::string& folder) {
       ASSERT_TRUE(MakeFolder(parent));
       ASSERT_TRUE(MakeFolder(folder));
       ASSERT_TRUE(MakeFolder(folder + "\\kelvane.ini"));
     },
     true, Left::kFolder, nullptr},
    {"a_file_in_its_place",
     [](const std::string& parent, const std::string& folder) {
       ASSERT_TRUE(MakeFolder(parent));
       WriteFile(folder, "not a folder");
     },
     false, Left::kNothing, nullptr},
};

class EnterDesktopFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(EnterDesktopFolderTest, MakesAndEnters) {
  const FolderCase& c = GetParam();
  TempDir root;
  // A Japanese name on the way: the folder crosses the system as UTF-16.
  const std::string parent = root / "設定 config";
  const std::string folder = parent + "\\kelvane";
  c.prepare(parent, folder);
  const std::string before = CurrentDir();
  std::string error;
  const bool entered = EnterDesktopFolder(folder, error);
  const std::string now = CurrentDir();
  ASSERT_TRUE(SetCurrentDir(before));
  EXPECT_EQ(entered, c.entered) << error;
  EXPECT_EQ(error.empty(), entered) << error;
  // The system's current directory ends with a separator only at a root.
  EXPECT_EQ(now, entered ? folder : before);
  const std::string ini = folder + "\\kelvane.ini";
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(ini).c_str());
  switch (c.ini) {
    case Left::kFirstFile:
      EXPECT_EQ(ReadFile(ini), kFirstKeywordFile);
      break;
    case Left::kUserFile:
      EXPECT_EQ(ReadFile(ini), c.userBytes);
      break;
    case Left::kFolder:
      ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
      EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
      break;
    case Left::kNothing:
      EXPECT_EQ(ReadFile(folder), "not a folder");
      EXPECT_FALSE(Exists(ini));
      break;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(Utf8ToWide(ini).c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterDesktopFolderTest, ::testing::ValuesIn(kFolderCases), testing::CaseName());

TEST(DesktopFolderTest, NoFolderNamedIsNotEntered) {
  const std::string before = CurrentDir();
  std::string error;
  EXPECT_FALSE(EnterDesktopFolder("", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(CurrentDir(), before);
}

}  // namespace
}  // namespace kelvane
