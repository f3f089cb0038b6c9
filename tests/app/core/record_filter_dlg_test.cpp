// What the dialog decides, on a toolkit of the test's own that records what
// it is asked to show and answers the boxes as each test says: the run and
// its file failures, the command guard, drops, F1 and the boxes' looks.
// Both windows build on these decisions and only show them.
#include "app/core/record_filter_dlg.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/program_file.h"
#include "app/core/record_filter_app.h"
#include "fault_file_system.h"
#include "filter/status_text.h"
#include "platform/file_exception.h"
#include "test_support.h"

namespace kelvane {
namespace {

using testing::FaultFileSystem;
using testing::FileCall;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class FakeToolkit : public DialogToolkit {
 public:
  void ShowStatusText(std::string_view sentence) override { statuses.emplace_back(sentence); }
  std::string KeywordText() override { return keywords; }
  bool ShowBox(const BoxRequest& box) override {
    boxes.push_back(box);
    if (onBox) onBox();
    return answerYes;
  }
  std::string HelpPage() override { return page; }
  bool ShowHelpPage(const std::string& shown, std::string_view html) override {
    pagesAsked.push_back(shown);
    htmlShown.emplace_back(html);
    return pageShows;
  }

  std::vector<std::string> statuses;
  std::string keywords;
  std::vector<BoxRequest> boxes;
  bool answerYes = false;
  std::function<void()> onBox;  // runs while a box is open
  std::string page = "/opt/kelvane/share/kelvane/help/kelvane.html";
  bool pageShows = true;
  std::vector<std::string> pagesAsked;
  std::vector<std::string> htmlShown;
};

constexpr char kThread[] = "intro\n2009/10/18 a\nspam here\n2009/10/19 b\nkept\n";
constexpr char kFiltered[] = "intro\r\n2009/10/19 b\r\nkept\r\n";

class RecordFilterDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_droppedPath.clear();
    WriteFile(m_dir / "thread.txt", kThread);
    WriteFile(m_dir / "kelvane.ini", "// none\n");
    m_toolkit.keywords = "spam";
  }
  void TearDown() override { g_droppedPath.clear(); }

  // The run reads kelvane.ini from the current directory: this one.
  TempDir m_dir{true};
  FakeToolkit m_toolkit;
  FaultFileSystem m_files;
  CRecordFilterDlg m_dlg{m_toolkit, m_files};
};

// The name of this test program's file, read from the system rather than
// through the program's own lookup.
std::string ThisProgramsName() {
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  return exe.substr(0, exe.find('.'));
}

struct BoxCase {
  const char* name;
  unsigned style;
  bool toolkitSaysYes;
  BoxIcon icon;
  bool yesNo;
  int result;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

const BoxCase kBoxCases[] = {
    {"question_yes", MB_YESNO | MB_ICONQUESTION, true, BoxIcon::kQuestion, true, IDYES},
    {"question_no", MB_YESNO | MB_ICONQUESTION, false, BoxIcon::kQuestion, true, IDNO},
    {"error_box", MB_OK | MB_ICONSTOP, false, BoxIcon::kStop, false, IDOK},
    {"error_box_whatever_the_toolkit_says", MB_OK | MB_ICONSTOP, true, BoxIcon::kStop, false, IDOK},
    {"information", MB_OK | MB_ICONINFORMATION, false, BoxIcon::kInformation, false, IDOK},
    {"no_icon", MB_OK, false, BoxIcon::kNone, false, IDOK},
    {"question_before_stop", MB_YESNO | MB_ICONSTOP | MB_ICONQUESTION, true, BoxIcon::kQuestion, true, IDYES},
    {"stop_before_information", MB_OK | MB_ICONSTOP | MB_ICONINFORMATION, false, BoxIcon::kStop, false, IDOK},
    {"yes_no_without_an_icon", MB_YESNO, false, BoxIcon::kNone, true, IDNO},
};

class BoxTest : public RecordFilterDlgTest, public ::testing::WithParamInterface<BoxCase> {};

// Every box is titled with the program's name; its style chooses the icon
// and the buttons, and only a Yes of a Yes-and-No box gives IDYES.
TEST_P(BoxTest, StyleChoosesIconAndButtonsAndTheAnswer) {
  const BoxCase& c = GetParam();
  m_toolkit.answerYes = c.toolkitSaysYes;
  EXPECT_EQ(AfxMessageBox(m_dlg, "本文 text", c.style), c.result);
  ASSERT_EQ(m_toolkit.boxes.size(), 1u);
  const BoxRequest& box = m_toolkit.boxes[0];
  EXPECT_EQ(box.title, ThisProgramsName());
  EXPECT_EQ(box.text, "本文 text");
  EXPECT_EQ(box.icon, c.icon);
  EXPECT_EQ(box.yesNo, c.yesNo);
}

INSTANTIATE_TEST_SUITE_P(Styles, BoxTest, ::testing::ValuesIn(kBoxCases), testing::CaseName());

TEST_F(RecordFilterDlgTest, DropsReplaceThePathAndSayItEachTime) {
  m_dlg.OnDropFiles("/logs/first.txt");
  EXPECT_EQ(g_droppedPath, "/logs/first.txt");
  m_dlg.OnDropFiles("/logs/\x82\xa0 second");
  EXPECT_EQ(g_droppedPath, "/logs/\x82\xa0 second");
  // The same sentence again is written again: each drop is news.
  EXPECT_EQ(m_toolkit.statuses, (std::vector<std::string>{kStatusDropped, kStatusDropped}));
  EXPECT_TRUE(m_toolkit.boxes.empty());
}

// A file named on the command line is a drop of its absolute path.
TEST_F(RecordFilterDlgTest, FileToOpenIsTakenAsADropOfItsFullPath) {
  const struct {
    const char* given;
    std::string taken;
  } rows[] = {
      {"thread.txt", m_dir / "thread.txt"},
      {"/elsewhere/log.txt", "/elsewhere/log.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.given);
    m_toolkit.statuses.clear();
    m_dlg.OpenDocumentFile(row.given);
    EXPECT_EQ(std::filesystem::path(g_droppedPath), std::filesystem::path(row.taken));
    EXPECT_EQ(m_toolkit.statuses, std::vector<std::string>{kStatusDropped});
  }
}

// The run takes the dropped path, the box's text and the answer to its
// question: No keeps the output and the status line, Yes replaces it.
TEST_F(RecordFilterDlgTest, RunAsksThroughTheToolkitAndShowsTheOutcome) {
  WriteFile(m_dir / "threadJ.txt", "old");
  m_dlg.OnDropFiles(m_dir / "thread.txt");
  m_toolkit.statuses.clear();
  m_toolkit.answerYes = false;
  m_dlg.OnRun();
  EXPECT_EQ(ReadFile(m_dir / "threadJ.txt"), "old");
  EXPECT_TRUE(m_toolkit.statuses.empty());
  m_toolkit.answerYes = true;
  m_dlg.OnRun();
  EXPECT_EQ(ReadFile(m_dir / "threadJ.txt"), kFiltered);
  EXPECT_EQ(m_toolkit.statuses, std::vector<std::string>{kStatusFinished});
  ASSERT_EQ(m_toolkit.boxes.size(), 2u);
  for (const BoxRequest& box : m_toolkit.boxes) {
    EXPECT_EQ(box.text, kQuestionOverwrite);
    EXPECT_EQ(box.icon, BoxIcon::kQuestion);
    EXPECT_TRUE(box.yesNo);
  }
  EXPECT_FALSE(m_dlg.InCommand());
}

// While the run's question is open, nothing else starts: neither a second
// run, nor F1, nor a drop; once it is answered, all of them work again.
TEST_F(RecordFilterDlgTest, NothingStartsWhileACommandsBoxIsOpen) {
  WriteFile(m_dir / "threadJ.txt", "old");
  const std::string input = m_dir / "thread.txt";
  m_dlg.OnDropFiles(input);
  std::vector<bool> inCommand;
  m_toolkit.onBox = [&] {
    inCommand.push_back(m_dlg.InCommand());
    m_toolkit.onBox = nullptr;
    m_dlg.OnRun();
    m_dlg.OnHelp();
    m_dlg.OnDropFiles(m_dir / "other.txt");
  };
  m_toolkit.statuses.clear();
  m_dlg.OnRun();
  EXPECT_EQ(inCommand, std::vector<bool>{true});
  EXPECT_EQ(m_toolkit.boxes.size(), 1u) << "a second run asked again";
  EXPECT_TRUE(m_toolkit.pagesAsked.empty()) << "F1 was taken during the run";
  EXPECT_EQ(g_droppedPath, input) << "a drop was taken during the run";
  EXPECT_TRUE(m_toolkit.statuses.empty());
  EXPECT_FALSE(m_dlg.InCommand());
  m_toolkit.page = m_dir / "kelvane.html";
  WriteFile(m_toolkit.page, "<title>kelvane</title>");
  m_dlg.OnHelp();
  EXPECT_EQ(m_toolkit.pagesAsked.size(), 1u);
  m_dlg.OnDropFiles(m_dir / "other.txt");
  EXPECT_EQ(g_droppedPath, m_dir / "other.txt");
}

struct FailureCase {
  const char* name;
  FileCall call;
  int osError;
  const char* file;  // the file the box names
  const char* kind;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

const FailureCase kFailureCases[] = {
    {"read", FileCall::kRead, EIO, "kelvane.ini", kFileErrorGeneric},
    {"write", FileCall::kWrite, ENOSPC, "threadJ.txt", kFileErrorDiskFull},
    {"close", FileCall::kClose, ENOSPC, "thread.txt", kFileErrorDiskFull},
};

class RunFailureTest : public RecordFilterDlgTest, public ::testing::WithParamInterface<FailureCase> {};

// A read, write or close failure leaves the run as an error box with the
// stop sign that names the file; the status line keeps its text, the guard
// is lifted, and the next run goes as usual.
TEST_P(RunFailureTest, BecomesAnErrorBoxAndTheNextRunWorks) {
  const FailureCase& c = GetParam();
  m_dlg.OnDropFiles(m_dir / "thread.txt");
  m_toolkit.statuses.clear();
  m_files.FailCalls(c.call, 0, c.osError, FaultFileSystem::kAll);
  m_dlg.OnRun();
  EXPECT_TRUE(m_toolkit.statuses.empty());
  ASSERT_EQ(m_toolkit.boxes.size(), 1u);
  const BoxRequest& box = m_toolkit.boxes[0];
  EXPECT_EQ(box.icon, BoxIcon::kStop);
  EXPECT_FALSE(box.yesNo);
  EXPECT_NE(box.text.find(m_dir / c.file), std::string::npos) << box.text;
  EXPECT_NE(box.text.find(c.kind), std::string::npos) << box.text;
  EXPECT_FALSE(m_dlg.InCommand());

  m_files.Reset();
  m_toolkit.answerYes = true;
  m_dlg.OnRun();
  EXPECT_EQ(ReadFile(m_dir / "threadJ.txt"), kFiltered);
  EXPECT_EQ(m_toolkit.statuses, std::vector<std::string>{kStatusFinished});
}

INSTANTIATE_TEST_SUITE_P(Calls, RunFailureTest, ::testing::ValuesIn(kFailureCases), testing::CaseName());

// The dialog takes its options from kelvane.ini: folded keywords there, and
// a pattern that a log drives past its limits fails the run as a file
// does, in an error box that names the pattern, the log and the line.
TEST_F(RecordFilterDlgTest, TakesTheOptionsOfKelvaneIni) {
  WriteFile(m_dir / "kelvane.ini", "//kelvane: fold\n");
  WriteFile(m_dir / "thread.txt", "intro\n2009/10/18 a\nＳＰＡＭ here\n2009/10/19 b\nkept\n");
  m_dlg.OnDropFiles(m_dir / "thread.txt");
  m_toolkit.statuses.clear();
  m_dlg.OnRun();
  EXPECT_EQ(ReadFile(m_dir / "threadJ.txt"), kFiltered);
  EXPECT_EQ(m_toolkit.statuses, std::vector<std::string>{kStatusFinished});

  WriteFile(m_dir / "kelvane.ini", "//kelvane: regex\n/(a+)+$/\n");
  WriteFile(m_dir / "thread.txt", "2009/10/18 x\n" + std::string(60, 'a') + "b\n2009/10/19 y\n");
  m_toolkit.keywords.clear();
  m_toolkit.statuses.clear();
  m_toolkit.answerYes = true;
  m_dlg.OnRun();
  EXPECT_TRUE(m_toolkit.statuses.empty());
  ASSERT_EQ(m_toolkit.boxes.size(), 2u);
  const BoxRequest& box = m_toolkit.boxes[1];
  EXPECT_EQ(box.icon, BoxIcon::kStop);
  EXPECT_EQ(box.text, "正規表現 /(a+)+$/ の照合が " + m_dir / "thread.txt" + " の 2 行目で上限に達しました。");
  EXPECT_FALSE(m_dlg.InCommand());
}

// F1 reads the page where the toolkit's install lays it out, through the
// dialog's FileSystem, and asks the toolkit to show those bytes; where the
// page is missing, is no file, cannot be read to its end or is not shown,
// one information box names the page.
enum class PageThere { kPage, kNothing, kFolder, kUnreadable };

struct HelpCase {
  const char* name;
  PageThere there;
  bool readFails;  // every read of the page fails
  bool toolkitShows;
  bool asked;  // the toolkit is asked to show it
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

const HelpCase kHelpCases[] = {
    {"shown", PageThere::kPage, false, true, true},
    {"not_shown_by_the_toolkit", PageThere::kPage, false, false, true},
    {"missing", PageThere::kNothing, false, true, false},
    {"a_folder_in_its_place", PageThere::kFolder, false, true, false},
    {"unreadable", PageThere::kUnreadable, false, true, false},
    {"read_fails", PageThere::kPage, true, true, false},
};

class HelpTest : public RecordFilterDlgTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpTest, ShowsThePageOrNamesItInAnInformationBox) {
  const HelpCase& c = GetParam();
  // A page longer than a read, so that it comes in several.
  std::string html = "<!DOCTYPE html>\n<title>kelvane</title>\n";
  while (html.size() < 40000) html += "<p>ヘルプ help</p>\n";
  m_toolkit.page = m_dir / "kelvane.html";
  if (c.there == PageThere::kPage || c.there == PageThere::kUnreadable) WriteFile(m_toolkit.page, html);
  if (c.there == PageThere::kFolder) std::filesystem::create_directory(m_toolkit.page);
  if (c.there == PageThere::kUnreadable) {
    std::filesystem::permissions(m_toolkit.page, std::filesystem::perms::owner_write);
    // Permissions do not keep the superuser out.
    if (::geteuid() == 0) GTEST_SKIP() << "run as the superuser";
  }
  if (c.readFails) m_files.FailCalls(FileCall::kRead, 0, EIO, FaultFileSystem::kAll);
  m_toolkit.pageShows = c.toolkitShows;
  m_dlg.OnHelp();
  if (c.asked) {
    EXPECT_EQ(m_toolkit.pagesAsked, std::vector<std::string>{m_toolkit.page});
    EXPECT_EQ(m_toolkit.htmlShown, std::vector<std::string>{html});
  } else {
    EXPECT_TRUE(m_toolkit.pagesAsked.empty());
  }
  EXPECT_EQ(m_files.OpenFiles(), 0);
  EXPECT_TRUE(m_toolkit.statuses.empty());
  EXPECT_FALSE(m_dlg.InCommand());
  if (c.asked && c.toolkitShows) {
    EXPECT_TRUE(m_toolkit.boxes.empty());
    return;
  }
  ASSERT_EQ(m_toolkit.boxes.size(), 1u);
  EXPECT_EQ(m_toolkit.boxes[0].text, "ヘルプ ページ \"" + m_toolkit.page + "\" を開けません。");
  EXPECT_EQ(m_toolkit.boxes[0].icon, BoxIcon::kInformation);
  EXPECT_FALSE(m_toolkit.boxes[0].yesNo);
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpTest, ::testing::ValuesIn(kHelpCases), testing::CaseName());

}  // namespace
}  // namespace kelvane
