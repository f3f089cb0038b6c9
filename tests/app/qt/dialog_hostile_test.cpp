// Hostile input through the dialog: runs on inputs that are no file, that
// cannot be read or whose keyword file cannot, with a link planted under
// the output's name, on binary contents and with a keyword box far longer
// than the run takes. The dialog must show the run's sentence, or an error
// box naming the file and the kind of failure, stay open, change nothing it
// should not, and run again afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/record_filter_app.h"
#include "app/qt/dialog_window.h"
#include "box_answerer.h"
#include "dialog_controls.h"
#include "filter/status_text.h"
#include "platform/file_exception.h"
#include "random_bytes.h"
#include "reference_model.h"
#include "test_support.h"
#include "thread_sample.h"

namespace kelvane {
namespace {

using testing::Answer;
using testing::BoxAnswerer;
using testing::CaseName;
using testing::ReadFile;
using testing::SeenBox;
using testing::TempDir;
using testing::WriteFile;

const std::string& kThread = testing::kSampleThread;
const std::string& kIni = testing::kSampleKeywordFile;

struct HostileCase {
  const char* name;
  // Makes the case's files in dir; gives the path to drop.
  std::function<std::string(const std::string& dir)> prepare;
  const char* status;                                                 // the status line afterwards
  const char* errorFile;                                              // the file an error box names, "" for none
  const char* errorKind;                                              // words of its kind
  std::vector<const char*> unchanged;                                 // files whose bytes must stay
  std::function<std::string(const std::string& dir)> expectedOutput;  // threadJ.txt, or null
};

std::string Standard(const std::string& d) {
  WriteFile(d + "/thread.txt", kThread);
  WriteFile(d + "/kelvane.ini", kIni);
  return d + "/thread.txt";
}

const HostileCase kCases[] = {
    {"InputIsAFifo",
     [](const std::string& d) {
       Standard(d);
       ::unlink((d + "/thread.txt").c_str());
       ::mkfifo((d + "/thread.txt").c_str(), 0644);
       return d + "/thread.txt";
     },
     kStatusDropFile,
     "",
     "",
     {"kelvane.ini"},
     nullptr},
    {"InputIsADevice",
     [](const std::string& d) {
       Standard(d);
       ::symlink("/dev/zero", (d + "/zero.txt").c_str());
       return d + "/zero.txt";
     },
     kStatusDropFile,
     "",
     "",
     {"thread.txt", "kelvane.ini"},
     nullptr},
    {"InputCannotBeRead",
     [](const std::string& d) {
       Standard(d);
       ::symlink("/proc/self/mem", (d + "/mem.txt").c_str());
       return d + "/mem.txt";
     },
     kStatusDropped,
     "mem.txt",
     kFileErrorGeneric,
     {"thread.txt", "kelvane.ini"},
     nullptr},
    {"KeywordFileCannotBeRead",
     [](const std::string& d) {
       WriteFile(d + "/thread.txt", kThread);
       ::symlink("/proc/self/mem", (d + "/kelvane.ini").c_str());
       return d + "/thread.txt";
     },
     kStatusDropped,
     "kelvane.ini",
     kFileErrorGeneric,
     {"thread.txt"},
     // The failed run publishes nothing: no output takes the name.
     nullptr},
    {"SymlinkPlantedUnderTheOutputsName",
     [](const std::string& d) {
       WriteFile(d + "/victim.txt", "not to be overwritten");
       ::symlink("victim.txt", (d + "/threadJ.txt").c_str());
       return Standard(d);
     },
     kStatusOutputNotCreated,
     "",
     "",
     {"thread.txt", "kelvane.ini", "victim.txt"},
     nullptr},
    {"HardLinkToTheInputUnderTheOutputsName",
     [](const std::string& d) {
       const std::string input = Standard(d);
       ::link(input.c_str(), (d + "/threadJ.txt").c_str());
       return input;
     },
     kStatusOutputNotCreated,
     "",
     "",
     {"thread.txt", "kelvane.ini", "threadJ.txt"},
     nullptr},
    {"RandomBinaryInput",
     [](const std::string& d) {
       // Random bytes with a header line every 4 KiB, so that no record
       // reaches the limit and every record is decided.
       std::string bytes;
       for (unsigned block = 0; block < 64; ++block) {
         std::string random = testing::RandomBytes(4096, block);
         for (char& c : random) {
           if (c == '\x1A') c = '/';
         }
         bytes += "\n2009/10/18 ID:" + std::to_string(block) + "\n" + random;
       }
       WriteFile(d + "/thread.txt", bytes);
       WriteFile(d + "/kelvane.ini", "\x01\x02\n");
       return d + "/thread.txt";
     },
     kStatusFinished,
     "",
     "",
     {"thread.txt", "kelvane.ini"},
     [](const std::string& d) { return model::RunOutput(ReadFile(d + "/thread.txt"), "", "\x01\x02\n"); }},
};

class DialogHostileTest : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    g_droppedPath.clear();
    m_dlg = std::make_unique<QtDialogWindow>();
    ASSERT_TRUE(ShowActive(*m_dlg));
  }
  void TearDown() override {
    m_dlg.reset();
    g_droppedPath.clear();
  }

  // As after a drop of path.
  void Dropped(const std::string& path) {
    g_droppedPath = path;
    m_dlg->ShowStatusText(kStatusDropped);
  }

  TempDir m_dir{true};
  std::unique_ptr<QtDialogWindow> m_dlg;
};

TEST_P(DialogHostileTest, ShowsTheOutcomeAndStaysUsable) {
  const HostileCase& c = GetParam();
  const std::string dropped = c.prepare(m_dir.path());
  std::vector<std::string> before;
  for (const char* name : c.unchanged) before.push_back(ReadFile(m_dir / name));
  Dropped(dropped);

  // Enter on every box: Yes for the question, OK for an error box.
  BoxAnswerer boxes(Answer::kEnter);
  QTest::mouseClick(&RunButtonOf(*m_dlg), Qt::LeftButton);

  EXPECT_EQ(StatusLineOf(*m_dlg).text(), QString::fromUtf8(c.status));
  if (*c.errorFile != '\0') {
    ASSERT_FALSE(boxes.seen().empty());
    const std::string text = boxes.seen().back().text.toStdString();
    EXPECT_EQ(boxes.seen().back().icon, QMessageBox::Critical);
    EXPECT_NE(text.find(m_dir / c.errorFile), std::string::npos) << text;
    EXPECT_NE(text.find(c.errorKind), std::string::npos) << text;
  } else {
    for (const SeenBox& box : boxes.seen()) EXPECT_NE(box.icon, QMessageBox::Critical);
  }
  for (std::size_t i = 0; i < c.unchanged.size(); ++i) {
    EXPECT_EQ(ReadFile(m_dir / c.unchanged[i]), before[i]) << c.unchanged[i];
  }
  if (c.expectedOutput) {
    EXPECT_EQ(ReadFile(m_dir / "threadJ.txt"), c.expectedOutput(m_dir.path()));
  } else if (*c.errorFile != '\0') {
    EXPECT_FALSE(std::filesystem::exists(m_dir / "threadJ.txt")) << "a failed run left an output";
  }
  EXPECT_TRUE(m_dlg->isVisible());

  // A plain run afterwards works.
  TempDir next;
  WriteFile(m_dir / "kelvane.ini.next", kIni);
  ::unlink((m_dir / "kelvane.ini").c_str());
  ::rename((m_dir / "kelvane.ini.next").c_str(), (m_dir / "kelvane.ini").c_str());
  WriteFile(next / "thread.txt", kThread);
  Dropped(next / "thread.txt");
  QTest::mouseClick(&RunButtonOf(*m_dlg), Qt::LeftButton);
  EXPECT_EQ(StatusLineOf(*m_dlg).text(), QString::fromUtf8(kStatusFinished));
  EXPECT_EQ(ReadFile(next / "threadJ.txt"), model::RunOutput(kThread, "", kIni));
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogHostileTest, ::testing::ValuesIn(kCases), CaseName());

class DialogBoxTest : public DialogHostileTest {};

TEST_F(DialogBoxTest, BoxFarLongerThanTheRunTakes) {
  // Only the first 198 bytes count: a row of 99 "k", the rest cut; "spam"
  // lies past the cut and drops nothing.
  const std::string input = kThread + "4 2009/10/20\n" + std::string(120, 'k') + "\n5 2009/10/21\nend\n";
  WriteFile(m_dir / "thread.txt", input);
  WriteFile(m_dir / "kelvane.ini", "");
  const QString typed = QString(10000, QLatin1Char('k')) + QStringLiteral("\nspam\n😀");
  KeywordBoxOf(*m_dlg).setPlainText(typed);
  Dropped(m_dir / "thread.txt");
  BoxAnswerer boxes(Answer::kEnter);
  QTest::mouseClick(&RunButtonOf(*m_dlg), Qt::LeftButton);
  EXPECT_EQ(StatusLineOf(*m_dlg).text(), QString::fromUtf8(kStatusFinished));
  const std::string output = ReadFile(m_dir / "threadJ.txt");
  EXPECT_EQ(output, model::RunOutput(input, std::string(198, 'k'), ""));
  EXPECT_EQ(output.find(std::string(120, 'k')), std::string::npos) << "the record of k was kept";
  EXPECT_NE(output.find("spam"), std::string::npos) << "a keyword past the cut dropped a record";
}

}  // namespace
}  // namespace kelvane
