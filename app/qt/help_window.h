// The help page in a window of the program's own: F1 shows kelvane.html
// here, so that the page opens whatever the desktop has (or lacks) for
// viewing it. The window belongs to the dialog: the dialog's modal loop lets
// it take input, and it goes with the dialog. Escape closes it.
#pragma once

#include <QByteArray>
#include <QTextBrowser>
#include <QUrl>

class QKeyEvent;

namespace kelvane {

class HelpWindow : public QTextBrowser {
 public:
  explicit HelpWindow(QWidget* owner);

  // Shows html, the bytes of the local file page, in the window in front of
  // its owner; the page's title, or else its file name, titles the window.
  // True once it is shown.
  bool ShowPage(const QString& page, const QByteArray& html);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The page's bytes as they were handed over; nothing else is loaded, so
  // the page is all there is.
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  QUrl m_page;
  QByteArray m_html;
};

}  // namespace kelvane
