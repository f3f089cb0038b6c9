#include "app/qt/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace kelvane {

QPoint CentredFrameOrigin(const QSize& client, const QMargins& frame, const QRect& area) {
  const QSize outer = client.grownBy(frame);
  const int x = area.left() + (area.width() - outer.width()) / 2;
  const int y = area.top() + (area.height() - outer.height()) / 2;
  return {std::max(x, area.left()), std::max(y, area.top())};
}

void CentreFrame(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
  const QPoint origin = CentredFrameOrigin(window.size(), frame, screen->availableGeometry());
  // The client area is placed, not the frame: a window manager takes a
  // client position as it is, while a frame position asked for just as the
  // window is framed may be read as the client's.
  window.setGeometry(QRect(origin + QPoint(frame.left(), frame.top()), window.size()));
}

FrameCentring::FrameCentring(QWidget& window) : QObject(&window), m_window(window) {}

bool FrameCentring::eventFilter(QObject* watched, QEvent* event) {
  QWindow* native = m_window.windowHandle();
  if (event->type() == QEvent::Expose && watched == native && native->isExposed()) {
    watched->removeEventFilter(this);
    CentreFrame(m_window);
    deleteLater();
  }
  return false;
}

void StartFrameCentring(QWidget& window) {
  if (QWindow* native = window.windowHandle()) native->installEventFilter(new FrameCentring(window));
}

}  // namespace kelvane
