/*
 * Breaks and draws the label's text itself; the fit test and the painting go through one layout
 * routine, so both count lines the same way.
 */
#include "app/qt/status_line.h"

#include <QPainter>
#include <QTextLayout>

namespace kelvane {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextFormat(Qt::PlainText);
}

int StatusLine::LayOut(QTextLayout& layout, const QFont& font, int width, int height) {
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAnywhere);
  layout.setTextOption(option);
  layout.setFont(font);
  int shown = 0;
  qreal y = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
    if (y <= height) ++shown;
  }
  layout.endLayout();
  return shown;
}

bool StatusLine::ShowsWhole(const QString& text, const QFont& font, QSize size) {
  QTextLayout layout(text);
  const int shown = LayOut(layout, font, size.width(), size.height());
  const int lines = layout.lineCount();
  if (shown != lines) return false;
  for (int i = 0; i < lines; ++i) {
    // A character wider than the box still gets its own line, so the count alone would miss text
    // cut off sideways.
    if (layout.lineAt(i).naturalTextWidth() > size.width()) return false;
  }
  return true;
}

void StatusLine::paintEvent(QPaintEvent*) {
  QTextLayout layout(text());
  const int shown = LayOut(layout, font(), width(), height());
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  for (int i = 0; i < shown; ++i) layout.lineAt(i).draw(&painter, QPointF(0, 0));
}

}  // namespace kelvane
