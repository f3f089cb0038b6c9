// F1 opens the help page installed beside the program in the desktop's
// viewer; where no viewer opens it, an information box names the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "app/program_file.h"
#include "app/record_filter_app.h"
#include "app/record_filter_dlg.h"
#include "dialog_controls.h"

namespace kelvane {
namespace {

// Stands in for the desktop's viewer of file: URLs.
class Viewer : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened << url; }
};

QString InstalledPage() { return QDir::cleanPath(QString::fromStdString(HelpPagePath(ProgramFilePath()))); }

class HelpPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The build lays the page out beside the test program as an install
    // would beside the dialog.
    ASSERT_TRUE(QFileInfo(InstalledPage()).isFile()) << InstalledPage().toStdString();
    m_dlg = std::make_unique<CRecordFilterDlg>();
    ASSERT_TRUE(ShowActive(*m_dlg));
  }
  void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

  // F1 with the focus on widget; gives the texts and icons of the boxes that
  // opened, each closed at once.
  std::vector<std::pair<QString, QMessageBox::Icon>> PressF1(QWidget* widget) {
    std::vector<std::pair<QString, QMessageBox::Icon>> boxes;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes.emplace_back(box->text(), box->icon());
        box->done(QMessageBox::Ok);
      }
    });
    timer.start();
    widget->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(widget, Qt::Key_F1);
    return boxes;
  }

  std::unique_ptr<CRecordFilterDlg> m_dlg;
};

TEST_F(HelpPageTest, OpensThePageInTheViewer) {
  Viewer viewer;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "Open");
  for (const char* control : {"IDC_KEYWORDS", "IDC_RUN"}) {
    SCOPED_TRACE(control);
    viewer.opened.clear();
    const auto boxes = PressF1(m_dlg->findChild<QWidget*>(QString::fromLatin1(control)));
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(viewer.opened.size(), 1);
    EXPECT_EQ(viewer.opened[0], QUrl::fromLocalFile(InstalledPage()));
    EXPECT_TRUE(m_dlg->isVisible());
  }
}

TEST_F(HelpPageTest, WithoutAViewerAnInformationBoxNamesThePage) {
  // The offscreen platform has no viewer: opening the page fails.
  const auto boxes = PressF1(&KeywordBoxOf(*m_dlg));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].first.contains(InstalledPage())) << boxes[0].first.toStdString();
  EXPECT_EQ(boxes[0].second, QMessageBox::Information);
  EXPECT_TRUE(m_dlg->isVisible());
}

}  // namespace
}  // namespace kelvane

#include "help_page_test.moc"
