// Every status sentence shows whole in the status line, whatever face
// fontconfig gives for the dialog's font. The build runs this program once
// for each fontconfig file of its table (FONTCONFIG_FILE), some of which
// hide the Mincho faces; the sentence's lines are measured in the status
// line's own font against the status line's rectangle in the dialog's real
// layout.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <climits>
#include <string>

#include "app/qt/dialog_window.h"
#include "dialog_controls.h"
#include "filter/status_text.h"

namespace kelvane {
namespace {

TEST(StatusFontTest, EverySentenceShowsWhole) {
  QtDialogWindow dlg;
  ASSERT_TRUE(ShowActive(dlg));
  const StatusLine& status = StatusLineOf(dlg);
  const QRect line = status.geometry();
  const QFontInfo face(status.font());
  ::testing::Test::RecordProperty("families", status.font().families().join(QLatin1Char(',')).toStdString());
  SCOPED_TRACE("face " + face.family().toStdString() + ", " + std::to_string(face.pixelSize()) + " px, status line " +
               std::to_string(line.width()) + " x " + std::to_string(line.height()));
  // The status line lies inside the dialog and above the keyword box.
  EXPECT_TRUE(dlg.rect().contains(line));
  EXPECT_LT(line.bottom(), KeywordBoxOf(dlg).geometry().top());

  const QFontMetrics metrics(status.font());
  for (const char* sentence : kStatusSentences) {
    SCOPED_TRACE(sentence);
    dlg.ShowStatusText(sentence);
    ASSERT_EQ(status.text(), QString::fromUtf8(sentence));
    const QString text = status.text();
    // Every character is one the face (or a fallback of it) has.
    for (const QChar c : text)
      EXPECT_TRUE(metrics.inFont(c)) << "no glyph for U+" << std::hex << static_cast<unsigned>(c.unicode());
    const QRect needed = metrics.boundingRect(QRect(0, 0, line.width(), INT_MAX / 2),
                                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, text);
    EXPECT_LE(needed.width(), line.width());
    EXPECT_LE(needed.height(), line.height()) << "needs " << needed.height() / metrics.lineSpacing() << " lines";
  }
}

}  // namespace
}  // namespace kelvane
