// F1 shows the help page installed beside the program in the program's own
// help window, and asks nothing of the desktop; Escape closes the window.
// A page that cannot be read leaves the window unshown.
#include <gtest/gtest.h>
#include <unistd.h>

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

#include "app/dialog_window.h"
#include "app/help_window.h"
#include "app/program_file.h"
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

TEST(HelpWindowTest, APageThatCannotBeReadIsNotShown) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString readable = dir.filePath(QStringLiteral("readable.html"));
  const QString unreadable = dir.filePath(QStringLiteral("unreadable.html"));
  const QString folder = dir.filePath(QStringLiteral("folder.html"));
  for (const QString& path : {readable, unreadable}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>T</title></head><body><p>page</p></body></html>");
  }
  ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
  ASSERT_TRUE(QDir().mkdir(folder));
  const struct {
    const char* name;
    QString path;
    bool shown;
  } cases[] = {
      {"readable", readable, true},
      {"missing", dir.filePath(QStringLiteral("missing.html")), false},
      {"a folder", folder, false},
      {"unreadable", unreadable, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Permissions do not keep the superuser out.
    if (std::string_view(c.name) == "unreadable" && geteuid() == 0) continue;
    QWidget owner;
    HelpWindow help(&owner);
    EXPECT_EQ(help.ShowPage(c.path), c.shown);
    EXPECT_EQ(help.isVisible(), c.shown);
    if (c.shown) {
      EXPECT_EQ(help.toPlainText(), QStringLiteral("page"));
    }
  }
}

}  // namespace
}  // namespace kelvane

#include "help_page_test.moc"
