// F1 shows the help page installed beside the program in the program's own
// help window, and asks nothing of the desktop; Escape closes the window.
// A page that cannot be read leaves the window unshown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "app/core/program_file.h"
#include "app/qt/dialog_window.h"
#include "app/qt/help_window.h"
#include "dialog_controls.h"
#include "help_keys.h"

namespace kelvane {
namespace {

// Stands in for the desktop's viewer of file: URLs, which F1 must not use.
class Viewer : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened << url; }
};

QString InstalledPage() { return QDir::cleanPath(QString::fromStdString(HelpPagePath(ProgramFilePath()))); }

// The page's own title, read from the file.
QString TitleOf(const QString& page) {
  QFile file(page);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
  return title.match(QString::fromUtf8(file.readAll())).captured(1);
}

class HelpPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The build lays the page out beside the test program as an install
    // would beside the dialog.
    ASSERT_TRUE(QFileInfo(InstalledPage()).isFile()) << InstalledPage().toStdString();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_viewer, "Open");
    m_dlg = std::make_unique<QtDialogWindow>();
    ASSERT_TRUE(ShowActive(*m_dlg));
  }
  void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

  Viewer m_viewer;
  std::unique_ptr<QtDialogWindow> m_dlg;
};

TEST_F(HelpPageTest, F1ShowsThePageInTheProgramsOwnWindow) {
  const QString title = TitleOf(InstalledPage());
  ASSERT_FALSE(title.isEmpty());
  for (const char* control : {"IDC_KEYWORDS", "IDC_RUN", "IDC_KEYWORDS"}) {
    SCOPED_TRACE(control);
    const auto boxes = testing::PressF1(m_dlg->findChild<QWidget*>(QString::fromLatin1(control)));
    EXPECT_TRUE(boxes.empty());
    const auto windows = m_dlg->findChildren<HelpWindow*>();
    // F1 again brings the same window forward.
    ASSERT_EQ(windows.size(), 1);
    HelpWindow& help = *windows.front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    EXPECT_TRUE(help.isWindow());
    EXPECT_EQ(help.source(), QUrl::fromLocalFile(InstalledPage()));
    EXPECT_EQ(help.windowTitle(), title);
    EXPECT_GT(help.toPlainText().size(), title.size());
    EXPECT_TRUE(m_dlg->isVisible());
  }
  EXPECT_TRUE(m_viewer.opened.isEmpty()) << "the desktop's viewer was asked for the page";
}

TEST_F(HelpPageTest, EscapeClosesTheHelpWindowAndNotTheDialog) {
  testing::PressF1(&KeywordBoxOf(*m_dlg));
  auto* help = m_dlg->findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    QApplication::setActiveWindow(help);
    help->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->result(), 0) << "the dialog ended";
    // Shown again by the next F1.
    QApplication::setActiveWindow(m_dlg.get());
    testing::PressF1(&KeywordBoxOf(*m_dlg));
    EXPECT_TRUE(help->isVisible());
  }
}

// The window shows the bytes it is handed, read by the dialog through its
// file seam, never the file of that name: here there is none. The same page
// handed again with new bytes shows the new ones; a page without a title
// is titled with its file name.
TEST(HelpWindowTest, ShowsTheBytesItIsHanded) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString page = dir.filePath(QStringLiteral("kelvane.html"));
  const struct {
    const char* name;
    QByteArray html;
    QString text;
    QString title;
  } cases[] = {
      {"titled", "<html><head><title>T</title></head><body><p>page</p></body></html>", QStringLiteral("page"),
       QStringLiteral("T")},
      {"again_with_new_bytes",
       "<html><head><title>U</title></head><body><p>\xE3\x83\x98\xE3\x83\xAB\xE3\x83\x97</p></body></html>",
       QStringLiteral("ヘルプ"), QStringLiteral("U")},
      {"untitled", "<html><body><p>plain</p></body></html>", QStringLiteral("plain"), QStringLiteral("kelvane.html")},
  };
  QWidget owner;
  HelpWindow help(&owner);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(help.ShowPage(page, c.html));
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.source(), QUrl::fromLocalFile(page));
    EXPECT_EQ(help.toPlainText(), c.text);
    EXPECT_EQ(help.windowTitle(), c.title);
  }
  EXPECT_FALSE(QFileInfo::exists(page));
}

}  // namespace
}  // namespace kelvane

#include "help_page_test.moc"
