// The keyword box beyond the dialog's key table: Ctrl with Enter breaks the
// line as Enter does, and the box's own menu speaks Japanese.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "app/core/record_filter_app.h"
#include "app/qt/dialog_window.h"
#include "app/qt/translations.h"
#include "dialog_controls.h"
#include "filter/status_text.h"
#include "test_support.h"

namespace kelvane {
namespace {

class KeywordBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_droppedPath.clear();
    m_dlg = std::make_unique<QtDialogWindow>();
    ASSERT_TRUE(ShowActive(*m_dlg));
    m_box = &KeywordBoxOf(*m_dlg);
    m_box->setFocus(Qt::OtherFocusReason);
  }
  std::unique_ptr<QtDialogWindow> m_dlg;
  QPlainTextEdit* m_box = nullptr;
};

TEST_F(KeywordBoxTest, EnterWithCtrlBreaksTheLine) {
  static const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } kRows[] = {
      {"Enter", Qt::Key_Return, Qt::NoModifier},
      {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
      {"Ctrl+keypad Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    m_box->clear();
    QTest::keyClicks(m_box, QStringLiteral("spam"));
    QTest::keyClick(m_box, row.key, row.modifiers);
    QTest::keyClicks(m_box, QStringLiteral("junk"));
    EXPECT_EQ(m_box->toPlainText(), QStringLiteral("spam\njunk"));
    EXPECT_EQ(m_dlg->KeywordText(), "spam\r\njunk");
    EXPECT_TRUE(m_dlg->isVisible());
    // No run started: nothing was dropped, and a run would have said so.
    EXPECT_EQ(StatusLineOf(*m_dlg).text(), QString::fromUtf8(kStatusDropFile));
  }
}

TEST_F(KeywordBoxTest, ContextMenuIsJapanese) {
  ASSERT_TRUE(InstallToolkitTranslation(*QApplication::instance()))
      << "the toolkit's Japanese translation (qtbase_ja.qm) is not installed";
  // Installing it twice keeps the one translator.
  EXPECT_TRUE(InstallToolkitTranslation(*QApplication::instance()));
  std::unique_ptr<QMenu> menu(m_box->createStandardContextMenu());
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) texts << action->text();
  }
  ASSERT_FALSE(texts.isEmpty());
  for (const QString& text : texts) {
    bool ascii = true;
    for (QChar ch : text) ascii = ascii && ch.unicode() < 0x80;
    EXPECT_FALSE(ascii) << "left in English: " << text.toStdString();
  }
}

}  // namespace
}  // namespace kelvane
