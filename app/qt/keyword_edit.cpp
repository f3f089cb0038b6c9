#include "app/qt/keyword_edit.h"

#include <QKeyEvent>
#include <QTextOption>
#include <utility>

namespace kelvane {

namespace {

// X11 gives Ctrl+Pause as the keysym Break, which the toolkit has no key
// code for: it arrives as an unknown key carrying that keysym.
constexpr quint32 kXKeysymBreak = 0xFF6B;

}  // namespace

bool IsCancelKey(const QKeyEvent& event) {
  if (event.key() == Qt::Key_Escape) return true;
  const bool ctrl = (event.modifiers() & Qt::ControlModifier) != 0;
  if (!ctrl) return false;
  return event.key() == Qt::Key_Pause || event.key() == Qt::Key_Cancel ||
         (event.key() == 0 && event.nativeVirtualKey() == kXKeysymBreak);
}

KeywordEdit::KeywordEdit(QWidget* parent, std::function<void()> onCancel)
    : QPlainTextEdit(parent), m_onCancel(std::move(onCancel)) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  document()->setDocumentMargin(2);
}

bool KeywordEdit::event(QEvent* event) {
  // The cancel keys must not be claimed as shortcuts of the box's editing.
  if (event->type() == QEvent::ShortcutOverride) {
    if (IsCancelKey(*static_cast<QKeyEvent*>(event))) {
      event->accept();
      return true;
    }
  }
  return QPlainTextEdit::event(event);
}

void KeywordEdit::keyPressEvent(QKeyEvent* event) {
  if (IsCancelKey(*event)) {
    event->accept();
    m_onCancel();
    return;
  }
  if (event->key() == Qt::Key_F1) {
    // The help command is the dialog's, whatever has the focus.
    event->ignore();
    return;
  }
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & Qt::ControlModifier)) {
    // Ctrl+Enter breaks the line as Enter does; the toolkit's box would
    // ignore it.
    QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier, event->text(),
                    event->isAutoRepeat(), static_cast<ushort>(event->count()));
    QPlainTextEdit::keyPressEvent(&plain);
    event->setAccepted(plain.isAccepted());
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

}  // namespace kelvane
