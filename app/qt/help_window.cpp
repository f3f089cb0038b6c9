#include "app/qt/help_window.h"

#include <QKeyEvent>
#include <QUrl>

namespace kelvane {
namespace {

// Room for the page's lines without a scroll bar across, in the owner's
// font: about forty full-width characters by thirty lines.
constexpr int kWidthInCharacters = 40;
constexpr int kHeightInLines = 30;

}  // namespace

HelpWindow::HelpWindow(QWidget* owner) : QTextBrowser(owner) {
  setWindowFlags(Qt::Window);
  setObjectName(QStringLiteral("HelpWindow"));
  // The page is all there is: nothing outside the program is started for a
  // link.
  setOpenExternalLinks(false);
  const QFontMetrics metrics(font());
  resize(metrics.horizontalAdvance(QChar(0x3042)) * kWidthInCharacters, metrics.lineSpacing() * kHeightInLines);
}

bool HelpWindow::ShowPage(const QString& page, const QByteArray& html) {
  const QUrl url = QUrl::fromLocalFile(page);
  m_page = url;
  m_html = html;
  if (source() == url) {
    reload();
  } else {
    setSource(url, QTextDocument::HtmlResource);
  }
  const QString title = documentTitle();
  setWindowTitle(title.isEmpty() ? url.fileName() : title);
  show();
  raise();
  activateWindow();
  return true;
}

QVariant HelpWindow::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::HtmlResource && name == m_page) return m_html;
  return {};
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    close();
    return;
  }
  QTextBrowser::keyPressEvent(event);
}

}  // namespace kelvane
