#include "app/qt/dialog_window.h"

#include <algorithm>
#include <iterator>

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include "app/core/drop_path.h"
#include "app/core/icon_position.h"
#include "app/core/program_file.h"
#include "app/core/record_filter_app.h"
#include "app/qt/focus_frame_style.h"
#include "app/qt/help_window.h"
#include "app/qt/window_placement.h"
#include "filter/status_text.h"
#include "res/dialog_template.h"

// The icon lives in the library's resources, which a static library must
// register itself; this has to be done outside any namespace.
static void InitDialogResources() { Q_INIT_RESOURCE(kelvane); }

namespace kelvane {
namespace {

constexpr char kUriListMime[] = "text/uri-list";

bool HasFamily(const QStringList& families, const QString& face) {
  return families.contains(face, Qt::CaseInsensitive);
}

bool IsSerifName(const QString& family) {
  return family.contains(QStringLiteral("Mincho"), Qt::CaseInsensitive) || family.contains(QStringLiteral("明朝")) ||
         family.contains(QStringLiteral("Serif"), Qt::CaseInsensitive);
}

// The Japanese faces to try, best first: the template's, then Debian's
// proportional Mincho, then the system's Japanese faces, serif before the
// rest and proportional before fixed pitch within each. The toolkit's own
// choice stands last for a system with none.
QStringList JapaneseCandidates() {
  const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
  QStringList candidates;
  for (const char* face : {kDialogFontFace, "MS PMincho", kFallbackFontFace}) {
    const QString family = QString::fromUtf8(face);
    if (HasFamily(japanese, family)) candidates << family;
  }
  QStringList rest;
  for (const QString& family : japanese) {
    if (!HasFamily(candidates, family)) rest << family;
  }
  std::stable_sort(rest.begin(), rest.end(), [](const QString& a, const QString& b) {
    const auto rank = [](const QString& f) {
      return (IsSerifName(f) ? 0 : 2) + (QFontDatabase::isFixedPitch(f) ? 1 : 0);
    };
    return rank(a) < rank(b);
  });
  candidates << rest;
  return candidates;
}

// Proportional Latin serif faces that may lead a Japanese face whose own
// Latin letters are too narrow for its kana: the dialog units come from
// the Latin letters, so wider ones give the status line room for its
// sentences.
QStringList LatinLeaders() {
  const QStringList latin = QFontDatabase::families(QFontDatabase::Latin);
  QStringList leaders;
  for (const char* face : {"DejaVu Serif", "Liberation Serif", "Nimbus Roman", "FreeSerif"}) {
    const QString family = QString::fromLatin1(face);
    if (HasFamily(latin, family) && !QFontDatabase::isFixedPitch(family)) leaders << family;
  }
  return leaders;
}

QFont FontOf(const QStringList& families, int pixelSize) {
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(QFont::Serif);
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

QIcon LoadMainIcon() {
  InitDialogResources();
  QIcon icon;
  QImageReader reader(QStringLiteral(":/res/kelvane.ico"));
  for (int i = 0; i < reader.imageCount(); ++i) {
    reader.jumpToImage(i);
    const QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

void Place(QWidget& widget, const DialogRect& rect, DialogBaseUnits units) {
  const PixelRect r = MapDialogRect(rect, units);
  widget.setGeometry(r.x, r.y, r.width, r.height);
}

bool IsInputEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool StatusSentencesShowWhole(const QFont& font) {
  const PixelRect status = MapDialogRect(kStatusRect, BaseUnitsOf(font));
  const QSize size(status.width, status.height);
  return std::all_of(std::begin(kStatusSentences), std::end(kStatusSentences), [&](const char* sentence) {
    return StatusLine::ShowsWhole(QString::fromUtf8(sentence), font, size);
  });
}

QFont MakeDialogFont(int dpi) {
  const int pixelSize = PointsToPixels(kDialogFontPoints, dpi);
  const QStringList candidates = JapaneseCandidates();
  const QStringList leaders = LatinLeaders();
  // The first face in which every status sentence shows whole alone, or
  // else the first led by a wider Latin serif face.
  for (const QString& face : candidates) {
    const QFont font = FontOf({face}, pixelSize);
    if (StatusSentencesShowWhole(font)) return font;
  }
  for (const QString& face : candidates) {
    for (const QString& leader : leaders) {
      const QFont font = FontOf({leader, face}, pixelSize);
      if (StatusSentencesShowWhole(font)) return font;
    }
  }
  // No face fits (or the system has no Japanese face): the best one.
  return FontOf(candidates.isEmpty() ? QStringList{QString::fromUtf8(kDialogFontFace)}
                                     : QStringList{candidates.front()},
                pixelSize);
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return BaseUnitsFromFont(width, metrics.height());
}

bool DroppedFilePath(const QMimeData& data, std::string& path) {
  if (!data.hasFormat(QString::fromLatin1(kUriListMime))) return false;
  return FirstDroppedPath(data.data(QString::fromLatin1(kUriListMime)).toStdString(), path);
}

// A window of the normal type rather than a dialog's, so that task bars give
// it an entry of its own; title, window menu and close box, no minimise or
// maximise button.
QtDialogWindow::QtDialogWindow(QWidget* parent, FileSystem& fileSystem)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_dlg(*this, fileSystem),
      m_status(this),
      m_keywordEdit(this, [this] { OnCancel(); }),
      m_runButton(this),
      m_hIcon(LoadMainIcon()) {
  // The template: caption, font, size and the three controls in tab order.
  setWindowTitle(QString::fromUtf8(kDialogCaption));
  const QScreen* screen = QGuiApplication::primaryScreen();
  m_font = MakeDialogFont(screen ? qRound(screen->logicalDotsPerInchY()) : 96);
  setFont(m_font);
  const DialogBaseUnits units = BaseUnitsOf(m_font);
  const PixelRect client = MapDialogRect({0, 0, kDialogWidthUnits, kDialogHeightUnits}, units);
  setFixedSize(client.width, client.height);
  setSizeGripEnabled(false);
  setAcceptDrops(true);

  m_status.setObjectName(QStringLiteral("IDC_STATUS"));
  m_status.setText(QString::fromUtf8(kStatusDropFile));
  Place(m_status, kStatusRect, units);

  m_keywordEdit.setObjectName(QStringLiteral("IDC_KEYWORDS"));
  m_keywordEdit.setAccessibleName(QStringLiteral("キーワード"));
  m_keywordEdit.setAccessibleDescription(QStringLiteral("除くレコードのキーワードを1行に1つ"));
  Place(m_keywordEdit, kKeywordsRect, units);

  m_runButton.setObjectName(QStringLiteral("IDC_RUN"));
  m_runButton.setText(QString::fromUtf8(kRunButtonText));
  m_runButton.setAccessibleName(QString::fromUtf8(kRunButtonText));
  m_runButton.setDefault(true);
  m_runButton.setAutoDefault(true);
  m_runButton.setFocusPolicy(Qt::StrongFocus);
  // Owned by the dialog, so that it outlives the button that uses it.
  auto* focusFrame = new FocusFrameStyle;
  focusFrame->setParent(this);
  m_runButton.setStyle(focusFrame);
  Place(m_runButton, kRunRect, units);
  connect(&m_runButton, &QPushButton::clicked, this, [this] { m_dlg.OnRun(); });

  QWidget::setTabOrder(&m_keywordEdit, &m_runButton);

  qApp->installEventFilter(this);
}

QtDialogWindow::~QtDialogWindow() { qApp->removeEventFilter(this); }

int QtDialogWindow::DoModal() { return exec(); }

void QtDialogWindow::OnInitDialog() {
  setWindowIcon(m_hIcon);
  m_keywordEdit.setFocus(Qt::OtherFocusReason);
  // No position in the template and no owner: the whole window, frame
  // included, centred on the work area of the screen it opens on; once more
  // when a window manager has framed it.
  CentreFrame(*this);
  StartFrameCentring(*this);
}

void QtDialogWindow::showEvent(QShowEvent* event) {
  if (!m_initialized) {
    m_initialized = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void QtDialogWindow::ShowStatusText(std::string_view sentence) {
  const QString text = QString::fromUtf8(sentence.data(), static_cast<qsizetype>(sentence.size()));
  if (m_status.text() == text) {
    // The sentence is the status line's accessible name. The label tells a
    // screen reader when its name changes, but not when the same sentence
    // is written again; each drop and each outcome is still news.
    QAccessibleEvent again(&m_status, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&again);
  } else {
    m_status.setText(text);
  }
}

std::string QtDialogWindow::KeywordText() {
  // The box's line breaks are CR LF in the text it gives, as the platform's
  // edit box stores them; the toolkit's plain text has LF alone.
  QString text = m_keywordEdit.toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text.toUtf8().toStdString();
}

bool QtDialogWindow::ShowBox(const BoxRequest& request) {
  QMessageBox box(this);
  box.setWindowTitle(QString::fromStdString(request.title));
  box.setText(QString::fromStdString(request.text));
  box.setTextFormat(Qt::PlainText);
  box.setFont(m_font);
  switch (request.icon) {
    case BoxIcon::kQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case BoxIcon::kStop:
      box.setIcon(QMessageBox::Critical);
      break;
    case BoxIcon::kInformation:
      box.setIcon(QMessageBox::Information);
      break;
    case BoxIcon::kNone:
      break;
  }
  if (request.yesNo) {
    QPushButton* yes = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    // The buttons speak the language of every other text of the program.
    yes->setText(QStringLiteral("はい(&Y)"));
    no->setText(QStringLiteral("いいえ(&N)"));
    box.setDefaultButton(yes);
    // Escape and the close box answer No.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
  }
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  return false;
}

void QtDialogWindow::OpenDocumentFile(const std::string& file) { m_dlg.OpenDocumentFile(file); }

std::string QtDialogWindow::HelpPage() {
  // Named without the "bin/.." it is found through, as the user would name it.
  const QUrl page = QUrl::fromLocalFile(QString::fromLocal8Bit(HelpPagePath(ProgramFilePath())));
  return page.adjusted(QUrl::NormalizePathSegments).toLocalFile().toStdString();
}

bool QtDialogWindow::ShowHelpPage(const std::string& page, std::string_view html) {
  // The page in the program's own help window; nothing outside the program
  // is asked to open it.
  if (!m_helpWindow) m_helpWindow = new HelpWindow(this);
  return m_helpWindow->ShowPage(QString::fromStdString(page),
                                QByteArray(html.data(), static_cast<qsizetype>(html.size())));
}

void QtDialogWindow::OnCancel() { done(IDCANCEL); }

void QtDialogWindow::reject() { OnCancel(); }

void QtDialogWindow::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (event->key() == Qt::Key_F1 && held == Qt::NoModifier) {
    event->accept();
    m_dlg.OnHelp();
    return;
  }
  if (event->key() == Qt::Key_F4 && held == Qt::AltModifier) {
    // Where no window manager takes Alt+F4, the dialog takes it itself.
    event->accept();
    OnCancel();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    OnCancel();
    return;
  }
  QDialog::keyPressEvent(event);
}

void QtDialogWindow::paintEvent(QPaintEvent* event) {
  if (!isMinimized()) {
    QDialog::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const IconOrigin origin = MinimizedIconOrigin(width(), height(), kLargeIconSize, kLargeIconSize);
  painter.drawPixmap(origin.x, origin.y, m_hIcon.pixmap(kLargeIconSize, kLargeIconSize));
}

// Each read of a drag's data asks the drag source again, and a source may
// answer only the first request it gets once the drop is made. So a drag is
// judged once as it enters, and the drop reads the list once.
void QtDialogWindow::dragEnterEvent(QDragEnterEvent* event) {
  std::string path;
  m_dragOffersFile = event->mimeData() && DroppedFilePath(*event->mimeData(), path);
  dragMoveEvent(event);
}

void QtDialogWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (m_dragOffersFile) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void QtDialogWindow::dropEvent(QDropEvent* event) {
  std::string path;
  if (!event->mimeData() || !DroppedFilePath(*event->mimeData(), path)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  m_dlg.OnDropFiles(std::move(path));
}

bool QtDialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!m_dlg.InCommand() || !watched->isWidgetType() || !IsInputEvent(event->type())) return false;
  QWidget* widget = static_cast<QWidget*>(watched);
  if (widget != this && !isAncestorOf(widget)) return false;
  // A run or its question is under way: the dialog and its controls take
  // nothing until it ends.
  event->ignore();
  return true;
}

int DoModalMainDialog(const std::string& fileToOpen) {
  QtDialogWindow window;
  if (!fileToOpen.empty()) window.OpenDocumentFile(fileToOpen);
  return window.DoModal();
}

}  // namespace kelvane
