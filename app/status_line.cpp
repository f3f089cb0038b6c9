/*
 * Paints the label's text itself: each paint lays it out afresh in the widget's current font and
 * size, then draws the leading lines that fit whole.
 */
#include "app/status_line.h"

#include <QPainter>
#include <QTextLayout>

namespace kelvane {

CStatusLine::CStatusLine(QWidget* parent) : QLabel(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextFormat(Qt::PlainText);
}

int CStatusLine::LayOut(QTextLayout& layout) const {
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAnywhere);
  layout.setTextOption(option);
  layout.setFont(font());
  int shown = 0;
  qreal y = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width());
    line.setPosition(QPointF(0, y));
    y += line.height();
    if (y <= height()) ++shown;
  }
  layout.endLayout();
  return shown;
}

void CStatusLine::paintEvent(QPaintEvent*) {
  QTextLayout layout(text());
  const int shown = LayOut(layout);
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  // LayOut has already placed each line, hence the zero origin.
  for (int i = 0; i < shown; ++i) layout.lineAt(i).draw(&painter, QPointF(0, 0));
}

}  // namespace kelvane
