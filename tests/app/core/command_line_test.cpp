// The dialog program's command line, and the drop a file named on it
// becomes.
#include "app/core/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "app/command_line_case.h"
#include "app/core/drop_path.h"
#include "app/core/record_filter_app.h"
#include "app/file_uri_list.h"
#include "test_support.h"

namespace kelvane {
namespace {

using Action = CCommandLineInfo::Action;

using testing::CommandLineCase;

const CommandLineCase kCases[] = {
    {"none", {}, Action::kShowDialog, false, ""},
    {"file", {"thread.txt"}, Action::kShowDialog, false, "thread.txt"},
    {"second_file_ignored", {"a.txt", "b.txt"}, Action::kShowDialog, false, "a.txt"},
    {"desktop", {"--desktop"}, Action::kShowDialog, true, ""},
    {"desktop_and_file", {"--desktop", "/home/u/t.txt"}, Action::kShowDialog, true, "/home/u/t.txt"},
    {"file_then_desktop", {"/t.txt", "--desktop"}, Action::kShowDialog, true, "/t.txt"},
    {"dash_is_a_file", {"-"}, Action::kShowDialog, false, "-"},
    {"after_double_dash", {"--", "--desktop"}, Action::kShowDialog, false, "--desktop"},
    {"not_utf8", {"\x82\xa0.txt"}, Action::kShowDialog, false, "\x82\xa0.txt"},
    {"help", {"--help"}, Action::kHelp, false, ""},
    {"short_help", {"-h"}, Action::kHelp, false, ""},
    {"version", {"--version"}, Action::kVersion, false, ""},
    {"help_wins_over_version", {"--help", "--version"}, Action::kHelp, false, ""},
    {"unknown_long", {"--dektop"}, Action::kUsageError, false, ""},
    {"unknown_short", {"-x", "t.txt"}, Action::kUsageError, false, ""},
    {"unknown_after_help", {"--help", "--bogus"}, Action::kUsageError, false, ""},
};

class DialogCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(DialogCommandLineTest, Parses) {
  const CommandLineCase& c = GetParam();
  std::vector<const char*> argv = {"kelvane"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const CCommandLineInfo info = ParseDialogCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(info.m_action, c.action);
  if (c.action == Action::kUsageError) {
    EXPECT_FALSE(info.m_strError.empty());
    return;
  }
  EXPECT_EQ(info.m_bDesktopFolder, c.desktop);
  EXPECT_EQ(info.m_strFileName, c.file);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogCommandLineTest, ::testing::ValuesIn(kCases), testing::CaseName());

// What a start writes before any window exists: --help and --version on
// standard output with status 0, a usage error on standard error with 2,
// and nothing at all for a start that shows the dialog; the help and the
// error in the user's language, the version line in any.
TEST(StartUpTest, AnswersWithoutTheDialogWhereTheLineSaysSo) {
  constexpr MessageLanguage kEn = MessageLanguage::kEnglish;
  constexpr MessageLanguage kJa = MessageLanguage::kJapanese;
  const struct {
    const char* name;
    MessageLanguage language;
    std::vector<const char*> args;
    std::optional<int> status;
    std::string out;
    std::string err;
  } rows[] = {
      {"help", kEn, {"--help"}, 0, DialogUsageText(kEn), ""},
      {"help_in_japanese", kJa, {"--help"}, 0, DialogUsageText(kJa), ""},
      {"version", kEn, {"--version"}, 0, DialogVersionText(), ""},
      {"version_in_japanese", kJa, {"--version"}, 0, DialogVersionText(), ""},
      {"usage_error",
       kEn,
       {"--dektop", "t.txt"},
       2,
       "",
       std::string("kelvane: unknown option --dektop\n") + DialogUsageText(kEn)},
      {"usage_error_in_japanese",
       kJa,
       {"--dektop", "t.txt"},
       2,
       "",
       std::string("kelvane: 不明なオプションです: --dektop\n") + DialogUsageText(kJa)},
      {"dialog", kEn, {"t.txt"}, std::nullopt, "", ""},
      {"dialog_without_file", kJa, {}, std::nullopt, "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<const char*> argv = {"kelvane"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    std::string out, err;
    const auto status =
        AnswerWithoutDialog(ParseDialogCommandLine(static_cast<int>(argv.size()), argv.data()), row.language,
                            [&](std::FILE* stream, std::string_view text) { (stream == stdout ? out : err) += text; });
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(out, row.out);
    EXPECT_EQ(err, row.err);
  }
}

// The two usage texts tell the same options, line for line, each in its
// own language.
TEST(StartUpTest, UsageTellsTheSameOptionsInBothLanguages) {
  const std::string english = DialogUsageText(MessageLanguage::kEnglish);
  const std::string japanese = DialogUsageText(MessageLanguage::kJapanese);
  EXPECT_EQ(english.rfind("Usage: kelvane [--desktop] [FILE]\n", 0), 0u) << english;
  EXPECT_EQ(japanese.rfind("使い方: kelvane [--desktop] [ファイル]\n", 0), 0u) << japanese;
  EXPECT_EQ(std::count(english.begin(), english.end(), '\n'), std::count(japanese.begin(), japanese.end(), '\n'));
  for (const char* option : {"  --desktop  ", "  --help     ", "  --version  "}) {
    EXPECT_NE(english.find(option), std::string::npos) << option;
    EXPECT_NE(japanese.find(option), std::string::npos) << option;
  }
  EXPECT_NE(japanese.find("ドロップ"), std::string::npos) << japanese;
  EXPECT_EQ(japanese.find("Usage"), std::string::npos) << japanese;
}

// A start that shows the dialog: FILE made absolute for theApp before the
// folder changes; the user's folder entered only for --desktop, and where
// it cannot be, one line on standard error and the start goes on.
TEST(StartUpTest, PreparesTheFileAndTheDesktopFolder) {
  const testing::TempDir dir(true);
  const struct {
    const char* name;
    std::vector<const char*> args;
    bool enters;  // what entering the folder gives
    int entersAsked;
    std::string file;
    std::string err;
  } rows[] = {
      {"file_only", {"t.txt"}, true, 0, dir / "t.txt", ""},
      {"nothing", {}, true, 0, "", ""},
      {"desktop_entered", {"--desktop", "/abs/t.txt"}, true, 1, "/abs/t.txt", ""},
      {"desktop_refused",
       {"--desktop"},
       false,
       1,
       "",
       "kelvane: cannot make the folder /u/kelvane; kelvane.ini is looked for in the current directory\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<const char*> argv = {"kelvane"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    theApp.m_strFileToOpen = "left over";
    int entersAsked = 0;
    std::string err;
    PrepareDialogStart(
        ParseDialogCommandLine(static_cast<int>(argv.size()), argv.data()),
        [&](std::string& error) {
          ++entersAsked;
          // The file was made absolute before the folder changes.
          EXPECT_EQ(theApp.m_strFileToOpen, row.file);
          if (!row.enters) error = "cannot make the folder /u/kelvane";
          return row.enters;
        },
        [&](std::FILE* stream, std::string_view text) {
          EXPECT_EQ(stream, stderr);
          err += text;
        });
    EXPECT_EQ(entersAsked, row.entersAsked);
    EXPECT_EQ(theApp.m_strFileToOpen, row.file);
    EXPECT_EQ(err, row.err);
  }
  theApp.m_strFileToOpen.clear();
}

// The uri list a file manager makes for a path gives back, through the
// drop's decoder, the very bytes of the path.
TEST(FileUriListTest, GivesThePathBackThroughTheDropDecoder) {
  static const std::string kPaths[] = {
      "/home/u/thread.txt",
      "/tmp/a b#c?d%e&f+g.txt",
      "/tmp/\x82\xa0 logs/thread.txt",      // Shift-JIS, not UTF-8
      "/tmp/\xE5\xAE\xA3\xE4\xBC\x9D.txt",  // UTF-8
      "/tmp/line\nbreak\r.txt",
      "/tmp/100%25.txt",
      std::string("/tmp/\x01\x7f\xff", 8),
  };
  for (const std::string& path : kPaths) {
    const std::string list = testing::FileUriList(path);
    EXPECT_EQ(list.find_first_of(" \r\n#?"), list.size() - 2) << list;  // only the final CR LF
    std::string back;
    ASSERT_TRUE(FirstDroppedPath(list, back)) << list;
    EXPECT_EQ(back, path) << list;
  }
}

}  // namespace
}  // namespace kelvane
