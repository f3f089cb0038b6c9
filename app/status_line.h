// The status line: left-aligned text broken between any two characters into
// as many lines as its rectangle holds whole. A line that would not fit
// whole is not drawn at all. Its text is its accessible name, so a screen
// reader announces each new sentence.
#pragma once

#include <QLabel>

class QTextLayout;

namespace kelvane {

class CStatusLine : public QLabel {
 public:
  explicit CStatusLine(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int LayOut(QTextLayout& layout) const;
};

}  // namespace kelvane
