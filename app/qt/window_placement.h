// Where the dialog's window goes: its whole frame, title bar included,
// centred on the work area of its screen, as the platform centres a dialog
// that names no position.
//
// A window manager frames the window only once it is shown, so the frame is
// not known when the window is first placed; FrameCentring centres it once
// more when the frame is known.
#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace kelvane {

// The frame's top-left corner that centres a window of client size within
// frame margins on area; a window larger than area starts at its top-left
// corner, so that its title bar stays on the screen.
QPoint CentredFrameOrigin(const QSize& client, const QMargins& frame, const QRect& area);

// Moves window so that its frame, as far as it is known now, is centred on
// the work area of its screen.
void CentreFrame(QWidget& window);

// Centres window once more on its first expose, when a window manager has
// framed it. Made a child of window by StartFrameCentring.
class FrameCentring : public QObject {
 public:
  explicit FrameCentring(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& m_window;
};

// Watches the native window of window (which must exist) for its first
// expose.
void StartFrameCentring(QWidget& window);

}  // namespace kelvane
