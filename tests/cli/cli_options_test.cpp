/*
 * Checks two halves of the command-line front end: how arguments become a CliOptions, and how a
 * TerminalView answers the overwrite question. Parsing rows go through Parse, which builds an argv
 * the way main receives one; the result is compared by action, error text and, for a run, the
 * options. Question rows put the typed text in a file, hand it and a second file for the prompt to
 * a view, then compare the returned button and the prompt read back. Most checks are table rows,
 * so a new case is usually a new row.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/terminal_view.h"
#include "platform/message_box.h"
#include "test_support.h"

namespace kelvane {
namespace {

// Takes the arguments by value because argv needs writable text and the program name goes in
// front. The strings die on return, so whatever the options keep must be their own copy.
CliAction Parse(std::vector<std::string> args, CliOptions& options, std::string& error) {
  // This has to come before the pointers are taken, since inserting may move the strings.
  args.insert(args.begin(), "kelvane-cli");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // The null stands at argv[argc] and is not counted: {"-y", "a.txt"} gives an argc of 3 and four
  // pointers.
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(args.size()), argv.data(), options, error);
}

// One command line and what parsing it must give. Keywords, answer and files count only in rows
// whose action is kRun; elsewhere they are fillers.
struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  CliAction action;
  std::vector<std::string> keywords;
  OverwriteAnswer answer;
  std::vector<std::string> files;
  std::string error;  // the reason of a usage error, empty otherwise
};

// GoogleTest finds this by the argument's type and prints the row's name in place of its raw
// bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// A std::string, so that rows can append the offending option with +. It must stay above the
// table, because globals of one file are initialized in the order they are written.
const std::string kUnknown = kUnknownOptionReason;

// Some rows fix which of two outcomes wins. In "-yxk" only the bad letter is reported, as "-x",
// not the whole cluster. "-ny" with no file gives the yes-and-no reason, not the missing file.
// After "-k", "-y" is a keyword, so the answer stays kAsk.
const ParseCase kParseCases[] = {
    {"one_file", {"a.txt"}, CliAction::kRun, {}, OverwriteAnswer::kAsk, {"a.txt"}, ""},
    {"keywords_in_order",
     {"-k", "x", "-ky", "a.txt"},
     CliAction::kRun,
     {"x", "y"},
     OverwriteAnswer::kAsk,
     {"a.txt"},
     ""},
    {"yes", {"-y", "a.txt"}, CliAction::kRun, {}, OverwriteAnswer::kYes, {"a.txt"}, ""},
    {"no", {"-n", "a.txt"}, CliAction::kRun, {}, OverwriteAnswer::kNo, {"a.txt"}, ""},
    {"options_after_files",
     {"a.txt", "-k", "x", "b.txt", "-y"},
     CliAction::kRun,
     {"x"},
     OverwriteAnswer::kYes,
     {"a.txt", "b.txt"},
     ""},
    {"double_dash_ends_options", {"--", "-k", "-y"}, CliAction::kRun, {}, OverwriteAnswer::kAsk, {"-k", "-y"}, ""},
    {"dash_is_a_file", {"-"}, CliAction::kRun, {}, OverwriteAnswer::kAsk, {"-"}, ""},
    {"empty_file_name_is_kept", {""}, CliAction::kRun, {}, OverwriteAnswer::kAsk, {""}, ""},
    {"empty_keyword", {"-k", "", "a"}, CliAction::kRun, {""}, OverwriteAnswer::kAsk, {"a"}, ""},
    {"keyword_that_looks_like_an_option", {"-k", "-y", "a"}, CliAction::kRun, {"-y"}, OverwriteAnswer::kAsk, {"a"}, ""},
    {"help_wins_over_missing_file", {"--help"}, CliAction::kHelp, {}, OverwriteAnswer::kAsk, {}, ""},
    {"version_after_a_file", {"a.txt", "--version"}, CliAction::kVersion, {}, OverwriteAnswer::kAsk, {}, ""},
    {"no_file", {"-y"}, CliAction::kUsageError, {}, OverwriteAnswer::kAsk, {}, kNoFileReason},
    {"nothing_at_all", {}, CliAction::kUsageError, {}, OverwriteAnswer::kAsk, {}, kNoFileReason},
    {"unknown_option", {"-x", "a.txt"}, CliAction::kUsageError, {}, OverwriteAnswer::kAsk, {}, kUnknown + "-x"},
    {"unknown_option_among_known_ones",
     {"-yxk", "k", "a.txt"},
     CliAction::kUsageError,
     {},
     OverwriteAnswer::kAsk,
     {},
     kUnknown + "-x"},
    {"unknown_long_option",
     {"--yes", "a.txt"},
     CliAction::kUsageError,
     {},
     OverwriteAnswer::kAsk,
     {},
     kUnknown + "--yes"},
    {"long_option_given_a_value",
     {"--version=2", "a.txt"},
     CliAction::kUsageError,
     {},
     OverwriteAnswer::kAsk,
     {},
     kUnknown + "--version=2"},
    {"k_without_value", {"a.txt", "-k"}, CliAction::kUsageError, {}, OverwriteAnswer::kAsk, {}, kMissingValueReason},
    {"yes_and_no", {"-y", "-n", "a.txt"}, CliAction::kUsageError, {}, OverwriteAnswer::kAsk, {}, kYesAndNoReason},
    {"yes_and_no_without_file", {"-ny"}, CliAction::kUsageError, {}, OverwriteAnswer::kAsk, {}, kYesAndNoReason},
};

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, GivesActionAndOptions) {
  const ParseCase& c = GetParam();
  CliOptions options;
  std::string error;
  const CliAction action = Parse(c.args, options, error);
  EXPECT_EQ(action, c.action);
  EXPECT_EQ(error, c.error);
  // The error text has been checked by now, for a run as well, where it must be empty. The options
  // have no expected value for the other actions.
  if (action != CliAction::kRun) return;
  EXPECT_EQ(options.keywords, c.keywords);
  EXPECT_EQ(options.answer, c.answer);
  EXPECT_EQ(options.files, c.files);
}

// Inside this namespace plain testing means kelvane::testing, so GoogleTest's own names need the
// leading colons.
INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLineTest, ::testing::ValuesIn(kParseCases), testing::CaseName());

// Both parses fill the same options object, so the second must also replace the earlier results:
// appending would leave three files and the keyword "x".
TEST(ParseCommandLineTest, CanBeRepeated) {
  // getopt keeps state between calls; a second parse must start afresh.
  CliOptions options;
  std::string error;
  ASSERT_EQ(Parse({"-k", "x", "a.txt", "b.txt"}, options, error), CliAction::kRun);
  ASSERT_EQ(Parse({"c.txt"}, options, error), CliAction::kRun);
  EXPECT_EQ(options.files, std::vector<std::string>{"c.txt"});
  EXPECT_TRUE(options.keywords.empty());
}

TEST(KeywordBoxTextTest, JoinsKeywordsWithCrLf) {
  // UTF-8 arguments come as they are, a byte that is no character too: the
  // run turns it into the '?' of either encoding.
  EXPECT_EQ(KeywordBoxText({"ア", "foo", "宣伝"}, "UTF-8"), "ア\r\nfoo\r\n宣伝");
  EXPECT_EQ(KeywordBoxText({"a\xFF"}, "UTF-8"), "a\xFF");
  EXPECT_EQ(KeywordBoxText({}, "UTF-8"), "");
  // The line end goes between keywords, not after each, so two empty ones give a single CR LF and
  // none gives an empty text.
  EXPECT_EQ(KeywordBoxText({"", ""}, "UTF-8"), "\r\n");
}

TEST(KeywordBoxTextTest, ReadsTheLocaleCharset) {
  // 宣伝 in EUC-JP, then a byte that begins no EUC-JP character.
  EXPECT_EQ(KeywordBoxText({"\xc0\xeb\xc5\xc1"}, "EUC-JP"), "宣伝");
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the b
  // would become part of the escape.
  EXPECT_EQ(KeywordBoxText({"a\xFF"
                            "b"},
                           "EUC-JP"),
            "a?b");
}

// The rows cover both spellings of the option, a value in either case and a repeated option, where
// the last one wins. Rows that expect a usage error carry kAuto as a filler.
TEST(ParseCommandLineTest, EncodingOption) {
  const struct {
    std::vector<std::string> args;
    CliAction action;
    EncodingChoice encoding;
  } rows[] = {
      {{"a.txt"}, CliAction::kRun, EncodingChoice::kAuto},
      {{"--encoding=auto", "a.txt"}, CliAction::kRun, EncodingChoice::kAuto},
      {{"--encoding=cp932", "a.txt"}, CliAction::kRun, EncodingChoice::kCp932},
      {{"--encoding=UTF-8", "a.txt"}, CliAction::kRun, EncodingChoice::kUtf8},
      {{"a.txt", "--encoding", "utf-8"}, CliAction::kRun, EncodingChoice::kUtf8},
      {{"--encoding=utf-8", "--encoding=cp932", "a.txt"}, CliAction::kRun, EncodingChoice::kCp932},
      {{"--encoding=latin1", "a.txt"}, CliAction::kUsageError, EncodingChoice::kAuto},
      {{"--encoding=", "a.txt"}, CliAction::kUsageError, EncodingChoice::kAuto},
      {{"a.txt", "--encoding"}, CliAction::kUsageError, EncodingChoice::kAuto},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args.back());
    CliOptions options;
    std::string error;
    // A mismatch here ends the whole test, so the rows after it are not tried.
    ASSERT_EQ(Parse(row.args, options, error), row.action) << error;
    if (row.action == CliAction::kRun) {
      EXPECT_EQ(options.encoding, row.encoding);
    } else {
      // Only the option's name is required in the message; its wording is left open.
      EXPECT_NE(error.find("--encoding"), std::string::npos) << error;
    }
  }
}

// The terminal's input, holding what the user typed, and the file its
// prompts go to, in a folder of the test's own. Not tmpfile(): the Windows
// runtime makes those in the root of the drive, where the test processes
// running side by side meet, and there it now and then fails.
class TerminalFiles {
 public:
  // Both files are opened for writing and reading, as each is filled by one side and read by the
  // other. Binary mode keeps a typed CR LF as two bytes on every platform.
  explicit TerminalFiles(std::string_view typed)
      : m_in(std::fopen((m_dir / "typed").c_str(), "w+b")), m_prompt(std::fopen((m_dir / "prompt").c_str(), "w+b")) {
    if (m_in == nullptr || m_prompt == nullptr) throw std::runtime_error("no terminal files in " + m_dir.path());
    if (std::fwrite(typed.data(), 1, typed.size(), m_in) != typed.size()) throw std::runtime_error("typed");
    // C requires a repositioning between writing and reading one stream, and the view must start
    // at the first typed byte.
    std::rewind(m_in);
  }
  ~TerminalFiles() {
    if (m_in != nullptr) std::fclose(m_in);
    if (m_prompt != nullptr) std::fclose(m_prompt);
  }
  TerminalFiles(const TerminalFiles&) = delete;
  TerminalFiles& operator=(const TerminalFiles&) = delete;

  std::FILE* in() const { return m_in; }
  std::FILE* prompt() const { return m_prompt; }
  // All that the prompts wrote.
  std::string Shown() const {
    // Moves from the view's writing to reading and also flushes what is still buffered.
    std::rewind(m_prompt);
    // At most 255 bytes are read back, and a longer prompt would be cut. The longest one here,
    // with logs/a.bJ.txt in front, takes 57 bytes in UTF-8.
    char shown[256] = {};
    const std::size_t n = std::fread(shown, 1, sizeof shown - 1, m_prompt);
    return std::string(shown, n);
  }

 private:
  // Declared before the streams because their initializers use its path. It is also destroyed
  // after the destructor body has closed them.
  testing::TempDir m_dir;
  std::FILE* m_in;
  std::FILE* m_prompt;
};

// The question through a terminal: the prompt goes to one stream and the
// answer comes from another.
struct AnswerCase {
  const char* name;
  OverwriteAnswer answer;
  bool interactive;
  const char* typed;
  int expected;
  bool prompted;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

// The first three rows type the opposite of the expected button, so an answer wrongly read from
// the terminal would show. The others demand that the whole line be y or yes in any case: a
// leading space or an extra letter makes it a no, while a CR before the line feed is ignored.
const AnswerCase kAnswerCases[] = {
    {"yes_option", OverwriteAnswer::kYes, true, "n\n", IDYES, false},
    {"no_option", OverwriteAnswer::kNo, true, "y\n", IDNO, false},
    {"not_a_terminal", OverwriteAnswer::kAsk, false, "y\n", IDNO, false},
    {"typed_y", OverwriteAnswer::kAsk, true, "y\n", IDYES, true},
    {"typed_YES", OverwriteAnswer::kAsk, true, "YES\n", IDYES, true},
    {"typed_Yes_with_crlf", OverwriteAnswer::kAsk, true, "Yes\r\n", IDYES, true},
    {"typed_n", OverwriteAnswer::kAsk, true, "n\n", IDNO, true},
    {"typed_yess", OverwriteAnswer::kAsk, true, "yess\n", IDNO, true},
    {"typed_space_y", OverwriteAnswer::kAsk, true, " y\n", IDNO, true},
    {"end_of_input", OverwriteAnswer::kAsk, true, "", IDNO, true},
    {"y_without_line_end", OverwriteAnswer::kAsk, true, "y", IDYES, true},
};

class TerminalQuestionTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(TerminalQuestionTest, AnswersAsOptionsAndTerminalSay) {
  const AnswerCase& c = GetParam();
  // Declared before the view, so the streams stay open for as long as the view exists.
  const TerminalFiles terminal(c.typed);
  TerminalView view("", c.answer, terminal.in(), terminal.prompt(), c.interactive);
  EXPECT_EQ(view.ShowMessageBox("ファイルを上書きします。", MB_YESNO | MB_ICONQUESTION), c.expected);

  const std::string text = terminal.Shown();
  if (c.prompted) {
    // The prompt exactly, then at most the line end that follows an end of
    // input.
    EXPECT_TRUE(text == "ファイルを上書きします。 (y/n)" || text == "ファイルを上書きします。 (y/n)\n") << text;
  } else {
    EXPECT_EQ(text, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalQuestionTest, ::testing::ValuesIn(kAnswerCases), testing::CaseName());

// With several FILEs the question names the output it asks about, made from
// FILE as given; with one it stands alone.
struct SubjectCase {
  const char* name;
  const char* file;  // empty: no subject set, as with one FILE
  const char* prompt;
};

void PrintTo(const SubjectCase& c, std::ostream* os) { *os << c.name; }

// The J goes before the last extension only, so a.b.txt becomes a.bJ.txt. The dots of "../" are no
// extension, so "../readme" just gets the J at its end.
const SubjectCase kSubjectCases[] = {
    {"one_file", "", "ファイルを上書きします。 (y/n)"},
    {"plain_name", "thread.txt", "threadJ.txt: ファイルを上書きします。 (y/n)"},
    {"relative_folder", "logs/a.b.txt", "logs/a.bJ.txt: ファイルを上書きします。 (y/n)"},
    {"no_extension", "../readme", "../readmeJ: ファイルを上書きします。 (y/n)"},
};

class QuestionSubjectTest : public ::testing::TestWithParam<SubjectCase> {};

TEST_P(QuestionSubjectTest, PromptNamesTheOutput) {
  const SubjectCase& c = GetParam();
  const TerminalFiles terminal("n\n");
  TerminalView view("", OverwriteAnswer::kAsk, terminal.in(), terminal.prompt(), true);
  if (*c.file != '\0') view.SetQuestionSubject(OutputNameAsGiven(c.file));
  EXPECT_EQ(view.ShowMessageBox("ファイルを上書きします。", MB_YESNO | MB_ICONQUESTION), IDNO);
  // An exact match is possible because the typed answer ends with its own line feed.
  EXPECT_EQ(terminal.Shown(), c.prompt);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuestionSubjectTest, ::testing::ValuesIn(kSubjectCases), testing::CaseName());

TEST(TerminalQuestionTest, LongAnswerDoesNotSpillIntoTheNextQuestion) {
  // The first line is 101 characters long and ends in y. The first question must use it up whole,
  // or the second would be answered by its tail and not by the line "y".
  const TerminalFiles terminal(std::string(100, 'x') + "y\ny\n");
  TerminalView view("", OverwriteAnswer::kAsk, terminal.in(), terminal.prompt(), true);
  EXPECT_EQ(view.ShowMessageBox("q", MB_YESNO), IDNO);
  EXPECT_EQ(view.ShowMessageBox("q", MB_YESNO), IDYES);
}

// A NUL typed into an answer (Ctrl+@ on a terminal) makes it no "y", and the
// answer's line ends where its line feed is, not at the NUL.
TEST(TerminalQuestionTest, AnswerWithANulIsNoYesAndKeepsToItsLine) {
  // The length is given because a string_view made from the bare literal would stop at the NUL,
  // after one byte instead of five.
  const TerminalFiles terminal(std::string_view("y\0\ny\n", 5));
  TerminalView view("", OverwriteAnswer::kAsk, terminal.in(), terminal.prompt(), true);
  EXPECT_EQ(view.ShowMessageBox("q", MB_YESNO), IDNO);
  EXPECT_EQ(view.ShowMessageBox("q", MB_YESNO), IDYES) << "the first answer took the second's line";
}

}  // namespace
}  // namespace kelvane
