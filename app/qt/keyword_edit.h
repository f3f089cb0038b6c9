// The keyword box: a bordered box of several lines that wraps at its right
// edge, has no scroll bar but follows the caret, and takes Enter as a line
// break, with Ctrl held as without. Tab moves the focus on instead of typing a tab.
//
// Escape and Ctrl+Break never reach the box's own editing: they cancel the
// dialog, as the dialog's key handling does for a multi-line edit box. Drops
// are not the box's: they go to the dialog.
#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace kelvane {

class KeywordEdit : public QPlainTextEdit {
 public:
  // onCancel is called for Escape and Ctrl+Break.
  KeywordEdit(QWidget* parent, std::function<void()> onCancel);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::function<void()> m_onCancel;
};

// Whether a key press is Escape or Ctrl+Break (which reaches the toolkit as
// Ctrl with the Pause or Cancel key, or on X11 as the keysym Break).
bool IsCancelKey(const QKeyEvent& event);

}  // namespace kelvane
