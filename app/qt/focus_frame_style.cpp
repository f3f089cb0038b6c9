#include "app/qt/focus_frame_style.h"

#include <QPainter>
#include <QStyleOption>

namespace kelvane {

FocusFrameStyle::FocusFrameStyle() : QProxyStyle(nullptr) {}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (element != CE_PushButton || !(option->state & State_HasFocus)) return;
  // A one-pixel dotted frame, three pixels inside the button's edge, in the
  // colour of its text.
  const QRect frame = option->rect.adjusted(3, 3, -4, -4);
  if (frame.width() <= 0 || frame.height() <= 0) return;
  painter->save();
  QPen pen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(frame);
  painter->restore();
}

}  // namespace kelvane
