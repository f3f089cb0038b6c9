// What the Windows dialog takes from the system: the dropped file's path
// and the keyword box's text, each as a run needs it.
#include <windows.h>
#include <gtest/gtest.h>
// After <windows.h>, which it builds on.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/core/program_file.h"
#include "app/win32/dialog_text.h"
#include "app/win32/help_page.h"
#include "drop_handle.h"
#include "test_support.h"

namespace kelvane {
namespace {

struct DropCase {
  const char* name;
  std::vector<std::wstring> files;
  std::string expected;
};

const std::wstring kLongDir = L"Z:\\" + std::wstring(120, L'd') + L"\\" + std::wstring(120, L'e') + L"\\";

const DropCase kDropCases[] = {
    {"plain", {L"Z:\\tmp\\thread.txt"}, "Z:\\tmp\\thread.txt"},
    {"japanese_and_spaces", {L"Z:\\tmp\\あ logs\\スレ 1.txt"}, "Z:\\tmp\\あ logs\\スレ 1.txt"},
    {"first_of_several", {L"C:\\a\\first.txt", L"C:\\a\\second.txt", L"C:\\b"}, "C:\\a\\first.txt"},
    // A character outside the BMP is a surrogate pair in the drop and four
    // bytes of UTF-8 in the path.
    {"outside_the_bmp", {L"C:\\\U00020BB7.txt"}, "C:\\\xF0\xA0\xAE\xB7.txt"},
    // Past MAX_PATH the path still comes whole.
    {"longer_than_max_path",
     {kLongDir + std::wstring(100, L'f') + L".txt"},
     "Z:\\" + std::string(120, 'd') + "\\" + std::string(120, 'e') + "\\" + std::string(100, 'f') + ".txt"},
    {"a_folder", {L"D:\\logs"}, "D:\\logs"},
    {"no_file", {}, ""},
};

// ctest lists a case by its name, not by its bytes.
void PrintTo(const DropCase& dropCase, std::ostream* out) { *out << dropCase.name; }

class FirstDroppedFileTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(FirstDroppedFileTest, GivesTheFirstPathAsUtf8) {
  const HGLOBAL drop = testing::MakeDrop(GetParam().files);
  EXPECT_EQ(FirstDroppedFile(static_cast<HDROP>(drop)), GetParam().expected);
  GlobalFree(drop);
}

INSTANTIATE_TEST_SUITE_P(Drops, FirstDroppedFileTest, ::testing::ValuesIn(kDropCases), testing::CaseName());

struct BoxCase {
  const char* name;
  std::wstring box;
  std::string expected;
};

const BoxCase kBoxCases[] = {
    {"ascii_lines_keep_cr_lf", L"spam\r\njunk\r\n", "spam\r\njunk\r\n"},
    {"kanji", L"宣伝", "\xE5\xAE\xA3\xE4\xBC\x9D"},
    {"halfwidth_kana", L"ｱﾌﾟﾘ", "\xEF\xBD\xB1\xEF\xBE\x8C\xEF\xBE\x9F\xEF\xBE\x98"},
    // What CP932 lacks comes whole: the run decides what a log can hold.
    {"accented_letter", L"caf\u00E9", "caf\xC3\xA9"},
    // A surrogate pair is one character of four bytes.
    {"outside_the_bmp", L"a\U0001F600b",
     "a\xF0\x9F\x98\x80"
     "b"},
    {"empty", L"", ""},
};

void PrintTo(const BoxCase& boxCase, std::ostream* out) { *out << boxCase.name; }

class KeywordBoxBytesTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(KeywordBoxBytesTest, GivesUtf8) { EXPECT_EQ(KeywordBoxBytes(GetParam().box), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Boxes, KeywordBoxBytesTest, ::testing::ValuesIn(kBoxCases), testing::CaseName());

// The names a Windows program file gives: the title of every message box
// and the help page F1 opens from its folder.
TEST(ProgramFileTest, NamesFromWindowsPaths) {
  struct Row {
    const char* path;
    const char* name;
    const char* page;
  };
  const Row rows[] = {
      {"C:\\Program Files\\kelvane\\kelvane.exe", "kelvane", "C:\\Program Files\\kelvane\\help\\kelvane.html"},
      {"C:\\ツール\\kelvane.EXE", "kelvane", "C:\\ツール\\help\\kelvane.html"},
      {"D:\\v1.1\\kelvane", "kelvane", "D:\\v1.1\\help\\kelvane.html"},
      {"\\\\server\\tools\\kelvane.exe", "kelvane", "\\\\server\\tools\\help\\kelvane.html"},
      {"Z:/tmp/k.v/kelvane.exe", "kelvane", "Z:/tmp/k.v/help\\kelvane.html"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(ProgramName(row.path), row.name);
    EXPECT_EQ(HelpPageBesideProgram(row.path), row.page);
  }
}

TEST(ProgramFileTest, ThisProgramsOwnPath) {
  const std::string path = ProgramFilePath();
  EXPECT_EQ(ProgramName(path), "kelvane_win32_app_tests") << path;
  ASSERT_GE(path.size(), 3u);
  EXPECT_EQ(path.substr(1, 2), ":\\") << path;
}

}  // namespace
}  // namespace kelvane
