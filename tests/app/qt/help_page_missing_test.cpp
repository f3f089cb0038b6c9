// F1 where the program was installed without its help page: this test
// program lies where no share/kelvane/help is beside it. An information
// box names the page, and no help window opens.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "app/core/program_file.h"
#include "app/qt/dialog_window.h"
#include "app/qt/help_window.h"
#include "dialog_controls.h"
#include "help_keys.h"

namespace kelvane {
namespace {

TEST(HelpPageMissingTest, AnInformationBoxNamesThePage) {
  const QString page = QDir::cleanPath(QString::fromStdString(HelpPagePath(ProgramFilePath())));
  ASSERT_FALSE(QFileInfo::exists(page)) << page.toStdString();
  QtDialogWindow dlg;
  ASSERT_TRUE(ShowActive(dlg));
  for (const char* control : {"IDC_KEYWORDS", "IDC_RUN"}) {
    SCOPED_TRACE(control);
    const auto boxes = testing::PressF1(dlg.findChild<QWidget*>(QString::fromLatin1(control)));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, QString::fromStdString(HelpPageUnavailableText(page.toStdString())));
    EXPECT_EQ(boxes[0].second, QMessageBox::Information);
    for (const HelpWindow* help : dlg.findChildren<HelpWindow*>()) EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(dlg.isVisible());
  }
}

}  // namespace
}  // namespace kelvane
