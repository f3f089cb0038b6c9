// A file named on the command line: the dialog starts as if it had been
// dropped, and a run then works on it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/core/record_filter_app.h"
#include "app/qt/dialog_window.h"
#include "dialog_controls.h"
#include "filter/status_text.h"
#include "test_support.h"

namespace kelvane {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Each case makes a folder and an input file in a temporary directory, names the file to the
// dialog by absolute or relative path, then clicks Run and compares the output file. The cases
// share g_droppedPath, so it is cleared before and after each one.
struct OpenCase {
  const char* name;
  const char* folder;  // made under the current directory
  const char* file;
  bool relative;  // named from the current directory
};

// Found by googletest through the argument's namespace, so a failure prints the case name, not the
// struct's bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

const OpenCase kCases[] = {
    {"absolute", "logs", "thread.txt", false},
    {"relative", "logs", "thread.txt", true},
    {"spaces_and_hash", "my logs #2", "a b#c.txt", false},
    {"shift_jis_names", "\x82\xa0 logs", "\x93\xfa.txt", true},
    {"utf8_names", "\xE5\xAE\xA3", "\xE4\xBC\x9D.txt", false},
};

class OpenFileTest : public ::testing::TestWithParam<OpenCase> {
 protected:
  void SetUp() override { g_droppedPath.clear(); }
  void TearDown() override { g_droppedPath.clear(); }
  // The relative cases hold only while this directory is the current one.
  TempDir m_dir{true};
};

TEST_P(OpenFileTest, StartsAsIfDroppedAndRuns) {
  const OpenCase& c = GetParam();
  const std::string folder = m_dir / c.folder;
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string input = folder + "/" + c.file;
  WriteFile(input, "intro\n2009/10/18 first\nbody spam\n2009/10/19 last\nlast spam\n");
  WriteFile(m_dir / "kelvane.ini", "spam\n");

  auto dlg = std::make_unique<QtDialogWindow>();
  dlg->OpenDocumentFile(c.relative ? std::string(c.folder) + "/" + c.file : input);
  // A relative name must be stored as the full path too.
  EXPECT_EQ(g_droppedPath, input);
  const StatusLine* const status = &StatusLineOf(*dlg);
  EXPECT_EQ(status->text(), QString::fromUtf8(kStatusDropped));

  dlg->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  // Showing the window must not reset the status set before it.
  EXPECT_EQ(status->text(), QString::fromUtf8(kStatusDropped));
  QTest::mouseClick(&RunButtonOf(*dlg), Qt::LeftButton);
  EXPECT_EQ(status->text(), QString::fromUtf8(kStatusFinished));
  // Drops the four characters of ".txt", which every case's file ends with: thread.txt gives
  // threadJ.txt.
  const std::string output = input.substr(0, input.size() - 4) + "J.txt";
  // The last record stays although it contains the keyword; line ends become CRLF.
  EXPECT_EQ(ReadFile(output), "intro\r\n2009/10/19 last\r\nlast spam\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFileTest, ::testing::ValuesIn(kCases), testing::CaseName());

}  // namespace
}  // namespace kelvane
