// The status line: left-aligned text broken between any two characters into
// as many lines as its rectangle holds whole. A line that would not fit
// whole is not drawn at all. Its text is its accessible name, so a screen
// reader announces each new sentence.
#pragma once

#include <QLabel>

class QTextLayout;

namespace kelvane {

class StatusLine : public QLabel {
 public:
  explicit StatusLine(QWidget* parent);

  // Whether text in font shows whole in a status line of size: every line
  // it breaks into is drawn.
  static bool ShowsWhole(const QString& text, const QFont& font, QSize size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays text out in lines of the given width; gives how many of them lie
  // whole within height.
  static int LayOut(QTextLayout& layout, const QFont& font, int width, int height);
};

}  // namespace kelvane
