/*
 * A wrapping text box without scroll bars that hands cancel keys to a callback and leaves F1 to
 * its parent. event() accepts a cancel key's ShortcutOverride so that it arrives as an ordinary
 * key press, on which keyPressEvent() runs the callback.
 */
#include "app/keyword_edit.h"

#include <QKeyEvent>
#include <QTextOption>
#include <utility>

namespace kelvane {

bool IsCancelKey(const QKeyEvent& event) {
  if (event.key() == Qt::Key_Escape) return true;
  const bool ctrl = (event.modifiers() & Qt::ControlModifier) != 0;
  // Either key code counts, but only with Ctrl held; Pause alone stays with the box.
  return ctrl && (event.key() == Qt::Key_Pause || event.key() == Qt::Key_Cancel);
}

CKeywordEdit::CKeywordEdit(QWidget* parent, std::function<void()> onCancel)
    : QPlainTextEdit(parent), m_onCancel(std::move(onCancel)) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  setAcceptDrops(false);
  // The viewport is a widget of its own; with both refusing drops, a dragged file goes to the
  // parent.
  viewport()->setAcceptDrops(false);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  document()->setDocumentMargin(2);
}

bool CKeywordEdit::event(QEvent* event) {
  // The cancel keys must not be claimed as shortcuts of the box's editing.
  if (event->type() == QEvent::ShortcutOverride) {
    if (IsCancelKey(*static_cast<QKeyEvent*>(event))) {
      event->accept();
      return true;
    }
  }
  return QPlainTextEdit::event(event);
}

void CKeywordEdit::keyPressEvent(QKeyEvent* event) {
  if (IsCancelKey(*event)) {
    event->accept();
    // Must hold a function, since calling an empty one throws.
    m_onCancel();
    return;
  }
  if (event->key() == Qt::Key_F1) {
    // The help command is the dialog's, whatever has the focus.
    event->ignore();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

}  // namespace kelvane
