// The help page in a window of the program's own: F1 shows kelvane.html
// here, so that the page opens whatever the desktop has (or lacks) for
// viewing it. The window belongs to the dialog: the dialog's modal loop lets
// it take input, and it goes with the dialog. Escape closes it.
#pragma once

#include <QTextBrowser>

class QKeyEvent;

namespace kelvane {

class HelpWindow : public QTextBrowser {
 public:
  explicit HelpWindow(QWidget* owner);

  // Loads the page (a local file) and shows the window in front of its
  // owner. False, with the window left as it was, when the page is missing
  // or cannot be read.
  bool ShowPage(const QString& page);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kelvane
