// The dialog on the offscreen platform: its start state and layout, every
// key of its table, drops on each part of it, runs through every outcome
// with the real question box answered as a user would, file failures shown
// in an error box, and no input taken while a run lasts.
#include "app/qt/dialog_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cerrno>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/core/icon_position.h"
#include "app/core/program_file.h"
#include "app/core/record_filter_app.h"
#include "app/file_uri_list.h"
#include "app/qt/help_window.h"
#include "box_answerer.h"
#include "cli/terminal_view.h"
#include "dialog_controls.h"
#include "fault_file_system.h"
#include "filter/status_text.h"
#include "platform/block_writer.h"
#include "platform/file_exception.h"
#include "res/dialog_template.h"
#include "test_support.h"

namespace kelvane {
namespace {

using testing::Answer;
using testing::BoxAnswerer;
using testing::FaultFileSystem;
using testing::FileCall;
using testing::FileUriList;
using testing::ReadFile;
using testing::SeenBox;
using testing::TempDir;
using testing::WriteFile;

// Turns UTF-8 bytes into the QString that Qt's getters give, so the status sentences and Japanese
// labels can be compared directly.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The path stays a byte string on its way into the list and is not turned into a QString, so a
// name that is not valid UTF-8 keeps its bytes.
QByteArray FileUriListOf(const std::string& path) { return QByteArray::fromStdString(FileUriList(path)); }

// What a file manager offers for a drag of the given files.
std::unique_ptr<QMimeData> FileDrag(const std::vector<std::string>& paths) {
  // Both formats are filled because a text box takes plain text by default: a drop that wrongly
  // reached the keyword box would show up as inserted text.
  auto data = std::make_unique<QMimeData>();
  QByteArray list;
  QByteArray text;
  for (const std::string& path : paths) {
    // The lists are joined in the order of paths, so the first path given is the first entry, the
    // one the drop tests expect in g_droppedPath.
    list += FileUriListOf(path);
    text += QByteArray::fromStdString(path) + "\n";
  }
  data->setData(QStringLiteral("text/uri-list"), list);
  data->setData(QStringLiteral("text/plain"), text);
  return data;
}

// A key pressed and released on widget, with the text a keyboard gives it.
void PressOn(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Qt's text widgets insert the event's text, not its key code, so a key sent without text would
  // type nothing. Keys not listed here, such as F1 or Backtab, go out with empty text.
  QString text;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) text = QStringLiteral("\r");
  if (key == Qt::Key_Space) text = QStringLiteral(" ");
  if (key == Qt::Key_Tab) text = QStringLiteral("\t");
  if (key == Qt::Key_Escape) text = QStringLiteral("\x1b");
  if (key == Qt::Key_A) text = QStringLiteral("a");
  // With Ctrl or Alt held a key types nothing. Shift and the keypad modifier keep the text, so
  // keypad Enter still carries its carriage return.
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) text.clear();
  // Both halves are needed: a push button acts on Space at the release, but on Enter at the press.
  QTest::sendKeyEvent(QTest::Press, widget, key, text, modifiers);
  QTest::sendKeyEvent(QTest::Release, widget, key, text, modifiers);
}

// Text typed character by character, as an input method commits it.
void Type(QWidget* widget, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A character outside the basic plane takes two UTF-16 units and must go out as one event, or
    // the box would get two broken halves. For "😀x" the size is 3: at i = 0, n is 2 and both units
    // are sent; i then moves on to 2, the "x".
    const qsizetype n = text.at(i).isHighSurrogate() ? 2 : 1;
    const QString ch = text.mid(i, n);
    // Key_unknown matches no shortcut or editing key, so the character can reach the widget
    // through its text alone.
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, ch, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, ch, Qt::NoModifier);
    i += n - 1;
  }
}

// The records of the run tests: a leading record, one that holds "spam",
// one that does not, and a last one that holds it but is never tested.
constexpr char kInput[] =
    "intro\n"
    "2009/10/18 first\nbody spam\n"
    "2009/10/19 second\nbody ok\n"
    "2009/10/20 last\nlast spam\n";
// What kInput becomes with the keyword "spam": the record of 10/18 is gone, the leading lines and
// the last record stay, and each line feed has become CR LF.
constexpr char kFiltered[] =
    "intro\r\n"
    "2009/10/19 second\r\nbody ok\r\n"
    "2009/10/20 last\r\nlast spam\r\n";

// Gives each test a fresh dialog, shown and active, with its file calls routed through m_files.
// The dropped path is a global that outlives the dialog, so the fixture clears it on both sides of
// a test.
class DialogTest : public ::testing::Test {
 protected:
  // The path is cleared before the dialog is built, so it starts as if nothing had been dropped. A
  // dialog that is never exposed fails here, before the test body runs, since keys and focus would
  // not work on it.
  void SetUp() override {
    g_droppedPath.clear();
    m_dlg = std::make_unique<QtDialogWindow>(nullptr, m_files);
    ASSERT_TRUE(ShowActive(*m_dlg));
    m_input = m_dir / "thread.txt";
    m_output = m_dir / "threadJ.txt";
  }
  // The dialog goes first, while the path it works with is still untouched; then the path is
  // emptied for the next test.
  void TearDown() override {
    m_dlg.reset();
    g_droppedPath.clear();
  }

  QtDialogWindow& dlg() { return *m_dlg; }
  QString Status() { return StatusLineOf(dlg()).text(); }
  // Being hidden is not enough: the result must be IDCANCEL too, so a dialog that vanished by
  // another road does not count as ended.
  bool Ended() { return !dlg().isVisible() && dlg().result() == IDCANCEL; }

  // Sends a drag of data over the dialog's window at pos (in target's
  // coordinates) and drops it there if the dialog takes it, as the window
  // system delivers a drop. Gives whether the drop was taken.
  bool Drop(QWidget& target, QPoint pos, const QMimeData& data) {
    // Events go to the native window, not to the target widget, so Qt itself has to find the child
    // under the point and pass the drag on. The handle exists because SetUp has shown the dialog.
    QWindow* window = dlg().windowHandle();
    // The window knows only its own coordinates, so a point on a control is mapped to the dialog's
    // before use.
    const QPointF at = target.mapTo(&dlg(), pos);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // A refused drag is ended with a leave, as when the pointer moves away, so Qt does not keep a
    // half-finished drag that would disturb the next one. No drop is sent then.
    if (!enter.isAccepted()) {
      QDragLeaveEvent leave;
      QCoreApplication::sendEvent(window, &leave);
      return false;
    }
    // A real drag moves at least once before it drops. The answer to the move is not looked at
    // here; the result is the answer to the drop.
    QDragMoveEvent move(at.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
  }
  // The point 2, 2 lies in the margin, since the status line starts 7 units in from the left and
  // the top. The drop therefore lands on the dialog itself.
  bool DropFile(const std::string& path) { return Drop(dlg(), QPoint(2, 2), *FileDrag({path})); }

  // A failed ASSERT leaves this helper but not the test that called it, which goes on and reports
  // its own failures after this one.
  void Focus(QWidget& widget) {
    widget.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &widget);
  }
  // A key as the user presses it: to whatever has the focus.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // No widget has the focus when the dialog is not active. The check turns that into a failure
    // rather than a null pointer passed to PressOn.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    PressOn(focus, key, modifiers);
  }
  // Sends real mouse events to the button rather than calling click(), so a disabled or blocked
  // button stays untouched as it would for a user.
  void ClickRun() { QTest::mouseClick(&RunButtonOf(dlg()), Qt::LeftButton); }

  // Writes the input and the keyword file but no output, so a run after it meets no question about
  // replacing one.
  void WriteRunFiles(std::string_view ini = "spam\n") {
    WriteFile(m_input, kInput);
    WriteFile(m_dir / "kelvane.ini", ini);
  }

  TempDir m_dir{true};
  std::string m_input;
  std::string m_output;
  // Every run of the dialog goes through the rig, which lets calls pass
  // unless a test says otherwise.
  FaultFileSystem m_files;
  // Declared after m_files, which the dialog holds on to, so that it is destroyed before it even
  // if TearDown has not run.
  std::unique_ptr<QtDialogWindow> m_dlg;
};

// Looks at the dialog just as SetUp leaves it. Nothing may be typed, dropped or focused before
// these checks, or they would no longer see the start values.
TEST_F(DialogTest, StartState) {
  EXPECT_EQ(dlg().windowTitle(), U("KelvaneVer1.1Hello"));
  EXPECT_EQ(Status(), U(kStatusDropFile));
  EXPECT_TRUE(KeywordBoxOf(dlg()).toPlainText().isEmpty());
  EXPECT_EQ(RunButtonOf(dlg()).text(), U("実行"));
  EXPECT_TRUE(RunButtonOf(dlg()).isDefault());
  EXPECT_EQ(QApplication::focusWidget(), &KeywordBoxOf(dlg()));
  EXPECT_TRUE(g_droppedPath.empty());
  // Fixed size, close box and window menu, no minimise or maximise button.
  EXPECT_EQ(dlg().minimumSize(), dlg().maximumSize());
  // The window type is a value within the mask, not a single bit: Qt::Dialog contains the bit of
  // Qt::Window. Testing that bit would pass for both, so the masked value is compared as a whole.
  const Qt::WindowFlags flags = dlg().windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);  // a task-bar entry of its own
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(dlg().parentWidget(), nullptr);
  // The status line never takes the focus; the tab order is box, button.
  EXPECT_EQ(StatusLineOf(dlg()).focusPolicy(), Qt::NoFocus);
  // No scroll bar, wrapping at the right edge, Tab leaves the box.
  EXPECT_EQ(KeywordBoxOf(dlg()).verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(KeywordBoxOf(dlg()).horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(KeywordBoxOf(dlg()).lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_TRUE(KeywordBoxOf(dlg()).tabChangesFocus());
  EXPECT_NE(KeywordBoxOf(dlg()).frameShape(), QFrame::NoFrame);
}

// Works out each place anew from the font and the template's units: horizontal units are quarters
// of cx, vertical ones eighths of cy. The expected pixels therefore follow the font in use instead
// of being fixed numbers.
TEST_F(DialogTest, ControlsSitAtTheirTemplatePlaces) {
  // The base units straight from the font, as the dialog manager takes them.
  const QFontMetrics metrics(dlg().font());
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The average width of the 52 letters, rounded to the nearest pixel in integers. With letters =
  // 312, 312 / 26 is 12 and (12 + 1) / 2 gives 6; with 338 it is 13, and 14 / 2 gives 7.
  const int cx = (letters / 26 + 1) / 2;
  const int cy = metrics.height();
  // A width of 0 would make every expected x and width 0, and the comparisons below would say
  // nothing about the layout.
  ASSERT_GT(cx, 0);
  // Rounds to the nearest pixel, halves upwards. With cx = 6, 7 units are (42 + 2) / 4 = 11 and
  // the dialog's 84 units are (504 + 2) / 4 = 126.
  const auto px = [](int units, int base, int div) { return (units * base + div / 2) / div; };
  EXPECT_EQ(dlg().width(), px(84, cx, 4));
  EXPECT_EQ(dlg().height(), px(125, cy, 8));
  static const struct {
    const char* name;
    int x, y, cx, cy;
  } controls[] = {
      {"IDC_STATUS", 7, 7, 70, 21},
      {"IDC_KEYWORDS", 7, 38, 69, 63},
      {"IDC_RUN", 15, 104, 50, 14},
  };
  for (const auto& c : controls) {
    auto* widget = dlg().findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(widget, nullptr) << c.name;
    // Place and size are rounded separately, so a right edge can differ from its own units scaled
    // at once. With cx = 5 the status line starts at 9 and is 88 wide, ending at 97, while 77
    // units would scale to 96.
    EXPECT_EQ(widget->geometry(), QRect(px(c.x, cx, 4), px(c.y, cy, 8), px(c.cx, cx, 4), px(c.cy, cy, 8))) << c.name;
    EXPECT_EQ(widget->font(), dlg().font()) << c.name;
  }
}

TEST_F(DialogTest, FontIsAProportionalJapaneseSerifAtElevenPoints) {
  // QFontInfo describes the font really found, where dlg().font() only repeats what was asked for.
  // A machine without a Mincho font therefore fails here. The family may be reported under its
  // Latin or its Japanese name, so either is accepted.
  const QFontInfo info(dlg().font());
  EXPECT_TRUE(info.family().contains(QStringLiteral("Mincho"), Qt::CaseInsensitive) ||
              info.family().contains(U("明朝")))
      << info.family().toStdString();
  EXPECT_FALSE(info.fixedPitch());
  const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
  // Points to pixels, rounded to the nearest. At 96 dpi this is (1056 + 36) / 72 = 15, from an
  // exact 14.67.
  EXPECT_EQ(dlg().font().pixelSize(), (11 * dpi + 36) / 72);
}

TEST_F(DialogTest, CentredOnTheWorkArea) {
  const QRect area = dlg().screen()->availableGeometry();
  const QPoint centre = dlg().frameGeometry().center();
  // One pixel either way is allowed, because the centre of a rectangle with an even side falls
  // between two pixels and is rounded.
  EXPECT_LE(std::abs(centre.x() - area.center().x()), 1);
  EXPECT_LE(std::abs(centre.y() - area.center().y()), 1);
}

TEST_F(DialogTest, AccessibleTexts) {
  // The same interface is asked before and after the text changes, so the accessible name must
  // follow the status line and not be a copy made at the start.
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(&StatusLineOf(dlg()));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(QAccessible::Name), U(kStatusDropFile));
  dlg().ShowStatusText(kStatusFinished);
  EXPECT_EQ(status->text(QAccessible::Name), U(kStatusFinished));
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&KeywordBoxOf(dlg()));
  ASSERT_NE(box, nullptr);
  // A text box has no caption to lend it a name, so a screen reader depends on one being set. Its
  // wording is left open here.
  EXPECT_FALSE(box->text(QAccessible::Name).isEmpty());
  QAccessibleInterface* run = QAccessible::queryAccessibleInterface(&RunButtonOf(dlg()));
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->text(QAccessible::Name), U("実行"));
}

TEST_F(DialogTest, StatusLineDrawsOnlyWholeLines) {
  // The sentences, and a text far longer than the rectangle holds.
  const std::string longText = std::string(kStatusDropFile) + kStatusRecordLimit + kStatusKeywordFileNotOpened;
  // Counts the texts that need more lines than fit. Without at least one, the drawing check would
  // never meet a line that has to be left out.
  int cut = 0;
  for (const char* sentence : {kStatusDropFile, kStatusRecordLimit, kStatusKeywordFileNotOpened, longText.c_str()}) {
    SCOPED_TRACE(sentence);
    dlg().ShowStatusText(sentence);
    // Lays out a single line just to learn its height in the dialog's font. The width of 1000 has
    // no bearing on that height.
    QTextLayout probe(QString::fromUtf8(sentence), dlg().font());
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(1000);
    const qreal lineHeight = line.height();
    probe.endLayout();
    // The lines the rectangle holds whole.
    const int shown = static_cast<int>(StatusLineOf(dlg()).height() / lineHeight);
    ASSERT_GE(shown, 1);
    // A second layout breaks the text at any character, as Japanese text allows, at the status
    // line's real width. It counts the lines the whole sentence needs, shown or not.
    QTextLayout wrapped(QString::fromUtf8(sentence), dlg().font());
    QTextOption anywhere;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    wrapped.setTextOption(anywhere);
    wrapped.beginLayout();
    int needed = 0;
    for (QTextLine l = wrapped.createLine(); l.isValid(); l = wrapped.createLine()) {
      l.setLineWidth(StatusLineOf(dlg()).width());
      ++needed;
    }
    wrapped.endLayout();
    if (needed > shown) ++cut;
    // Nothing is drawn below the last whole line.
    const QImage image = StatusLineOf(dlg()).grab().toImage();
    // The bottom right corner stands for the background colour. Any pixel that differs from it
    // counts as ink, and the scan ends with the lowest such row.
    const QRgb ground = image.pixel(image.width() - 1, image.height() - 1);
    int lowestInk = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != ground) lowestInk = y;
    // An empty picture would leave -1 and slip under the upper bound below, so some ink is
    // required first.
    EXPECT_GE(lowestInk, 0);
    // One row of slack covers rounding. Two lines of 15 give 30 + 1 = 31, so ink may reach row 30
    // but a third line would be caught.
    EXPECT_LT(lowestInk, static_cast<int>(shown * lineHeight + 0.5) + 1);
  }
  EXPECT_GT(cut, 0) << "no text needed more lines than the rectangle holds";
}

TEST_F(DialogTest, IconHasItsTwoImages) {
  QImageReader reader(QStringLiteral(":/res/kelvane.ico"));
  std::vector<QImage> images;
  for (int i = 0; i < reader.imageCount(); ++i) {
    // The image is chosen by number before each read, since reading alone need not move on to the
    // next image in the file.
    reader.jumpToImage(i);
    images.push_back(reader.read());
  }
  // Must stop the test if it fails, because both entries are indexed below.
  ASSERT_EQ(images.size(), 2u);
  // Counts the distinct colours of the visible pixels and reports through transparent whether any
  // pixel is fully clear. The flag is reset on each call, so it has to be checked before the next
  // call overwrites it.
  const auto colours = [](const QImage& image, bool& transparent) {
    std::set<QRgb> seen;
    transparent = false;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (qAlpha(p) == 0) transparent = true;
        else seen.insert(p | 0xFF000000u);
      }
    return seen.size();
  };
  bool transparent = false;
  EXPECT_EQ(images[0].size(), QSize(32, 32));
  // Clear pixels are not counted as a colour, so the limit of 16 applies to what is visible.
  EXPECT_LE(colours(images[0], transparent), 16u);
  EXPECT_TRUE(transparent) << "the large image has a transparency mask";
  EXPECT_EQ(images[1].size(), QSize(16, 16));
  EXPECT_LE(colours(images[1], transparent), 16u);
  EXPECT_FALSE(transparent) << "the small image is opaque";
  // Two pictures, not one scaled.
  EXPECT_NE(images[0].scaled(16, 16).convertToFormat(QImage::Format_ARGB32),
            images[1].convertToFormat(QImage::Format_ARGB32));
  const QList<QSize> sizes = dlg().windowIcon().availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(32, 32)));
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));
}

TEST_F(DialogTest, MinimisedPaintsTheIconCentred) {
  dlg().showMinimized();
  ASSERT_TRUE(dlg().isMinimized());
  // The dialog's own painting, without its controls.
  QImage shot(dlg().size(), QImage::Format_ARGB32);
  shot.fill(Qt::transparent);
  // Leaving out the flag that draws children keeps the controls from covering the icon in the
  // shot. The image starts transparent, so it holds nothing but the dialog's own painting.
  dlg().render(&shot, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  const QImage icon = dlg().windowIcon().pixmap(32, 32).toImage();
  const IconOrigin origin = MinimizedIconOrigin(dlg().width(), dlg().height(), 32, 32);
  int compared = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb p = icon.pixel(x, y);
      // Partly clear pixels blend with the background and cannot be compared exactly, so they are
      // skipped.
      if (qAlpha(p) != 255) continue;
      EXPECT_EQ(shot.pixel(origin.x + x, origin.y + y) | 0xFF000000u, p) << x << "," << y;
      ++compared;
    }
  // An icon that failed to load would have every pixel skipped and pass unseen. Of 1024 pixels
  // more than 100 must really have been compared.
  EXPECT_GT(compared, 100);
}

// The keys of the dialog's table.
enum class Focus { kBox, kButton };
// The effect on the dialog, not on the text. Space in the box counts as kNothing although it types
// a blank, and the test makes an exception for it when it checks the box's text.
enum class Effect { kLineBreak, kRun, kFocusBox, kFocusButton, kEnd, kHelp, kNothing };

struct KeyCase {
  const char* name;
  Focus focus;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  Effect effect;
};

// The test framework finds this by the argument's namespace, so it must stay beside the type.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Qt reports Shift+Tab as Key_Backtab. With two controls in the tab order, forward and back lead
// to the same one. Ctrl+Break is listed as both Pause and Cancel, since either code can stand for
// it, and it ends the dialog from the box but not from the button.
const KeyCase kKeyCases[] = {
    {"enter_in_box", Focus::kBox, Qt::Key_Return, Qt::NoModifier, Effect::kLineBreak},
    {"keypad_enter_in_box", Focus::kBox, Qt::Key_Enter, Qt::KeypadModifier, Effect::kLineBreak},
    {"enter_on_button", Focus::kButton, Qt::Key_Return, Qt::NoModifier, Effect::kRun},
    {"keypad_enter_on_button", Focus::kButton, Qt::Key_Enter, Qt::KeypadModifier, Effect::kRun},
    {"space_on_button", Focus::kButton, Qt::Key_Space, Qt::NoModifier, Effect::kRun},
    {"space_in_box", Focus::kBox, Qt::Key_Space, Qt::NoModifier, Effect::kNothing},
    {"tab_from_box", Focus::kBox, Qt::Key_Tab, Qt::NoModifier, Effect::kFocusButton},
    {"shift_tab_from_box", Focus::kBox, Qt::Key_Backtab, Qt::ShiftModifier, Effect::kFocusButton},
    {"tab_from_button", Focus::kButton, Qt::Key_Tab, Qt::NoModifier, Effect::kFocusBox},
    {"shift_tab_from_button", Focus::kButton, Qt::Key_Backtab, Qt::ShiftModifier, Effect::kFocusBox},
    {"escape_in_box", Focus::kBox, Qt::Key_Escape, Qt::NoModifier, Effect::kEnd},
    {"escape_on_button", Focus::kButton, Qt::Key_Escape, Qt::NoModifier, Effect::kEnd},
    {"ctrl_break_in_box", Focus::kBox, Qt::Key_Pause, Qt::ControlModifier, Effect::kEnd},
    {"ctrl_cancel_in_box", Focus::kBox, Qt::Key_Cancel, Qt::ControlModifier, Effect::kEnd},
    {"ctrl_break_on_button", Focus::kButton, Qt::Key_Pause, Qt::ControlModifier, Effect::kNothing},
    {"alt_f4_in_box", Focus::kBox, Qt::Key_F4, Qt::AltModifier, Effect::kEnd},
    {"alt_f4_on_button", Focus::kButton, Qt::Key_F4, Qt::AltModifier, Effect::kEnd},
    {"f1_in_box", Focus::kBox, Qt::Key_F1, Qt::NoModifier, Effect::kHelp},
    {"f1_on_button", Focus::kButton, Qt::Key_F1, Qt::NoModifier, Effect::kHelp},
    {"shift_f1", Focus::kBox, Qt::Key_F1, Qt::ShiftModifier, Effect::kNothing},
    {"ctrl_f1", Focus::kBox, Qt::Key_F1, Qt::ControlModifier, Effect::kNothing},
    {"alt_f1", Focus::kButton, Qt::Key_F1, Qt::AltModifier, Effect::kNothing},
};

// DialogTest is already a test class, so the parameter comes in through the interface alone;
// TestWithParam would bring in a second test base.
class DialogKeyTest : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeyTest, DoesWhatTheTableSays) {
  const KeyCase& c = GetParam();
  // A file is dropped and ready to run for every key, so a key that wrongly starts a run gives
  // itself away by the finished sentence and an output file.
  WriteRunFiles();
  ASSERT_TRUE(DropFile(m_input));
  Focus(c.focus == Focus::kBox ? static_cast<QWidget&>(KeywordBoxOf(dlg()))
                               : static_cast<QWidget&>(RunButtonOf(dlg())));
  // Must exist before the key is pressed: a modal box keeps Press from returning until something
  // answers it. No key of the table may open one, which is checked below.
  BoxAnswerer answerer(Answer::kEnter);
  Press(c.key, c.modifiers);

  const bool ran = Status() == U(kStatusFinished);
  EXPECT_EQ(ran, c.effect == Effect::kRun);
  EXPECT_EQ(testing::Exists(m_output), c.effect == Effect::kRun);
  if (ran) {
    EXPECT_EQ(ReadFile(m_output), kFiltered);
  }
  EXPECT_EQ(Ended(), c.effect == Effect::kEnd);
  // F1 shows the help page in the dialog's own window, and no box.
  EXPECT_TRUE(answerer.seen().empty());
  bool helpShown = false;
  // The help window is looked for among the dialog's children and counts only when visible, so one
  // that was created but not shown is no help page.
  for (const HelpWindow* help : dlg().findChildren<HelpWindow*>()) {
    if (help->isVisible()) {
      helpShown = true;
      EXPECT_EQ(help->source(),
                QUrl::fromLocalFile(QDir::cleanPath(QString::fromStdString(HelpPagePath(ProgramFilePath())))));
    }
  }
  EXPECT_EQ(helpShown, c.effect == Effect::kHelp);
  switch (c.effect) {
    case Effect::kLineBreak:
      EXPECT_EQ(KeywordBoxOf(dlg()).toPlainText(), QStringLiteral("\n"));
      // The box holds a line break as a bare line feed, while KeywordText hands the run CR LF.
      EXPECT_EQ(dlg().KeywordText(), "\r\n");
      break;
    case Effect::kFocusBox:
      EXPECT_EQ(QApplication::focusWidget(), &KeywordBoxOf(dlg()));
      break;
    case Effect::kFocusButton:
      EXPECT_EQ(QApplication::focusWidget(), &RunButtonOf(dlg()));
      break;
    // Neither may disturb the dialog: it stays open and still shows the sentence of the drop made
    // at the start.
    case Effect::kNothing:
    case Effect::kHelp:
      EXPECT_TRUE(dlg().isVisible());
      EXPECT_EQ(Status(), U(kStatusDropped));
      break;
    default:
      break;
  }
  // Only a line break and Space in the box may change the text. For every other case it must stay
  // empty, so a Tab that moves the focus may not leave a tab character behind.
  if (c.effect != Effect::kLineBreak && !(c.focus == Focus::kBox && c.key == Qt::Key_Space)) {
    EXPECT_TRUE(KeywordBoxOf(dlg()).toPlainText().isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, DialogKeyTest, ::testing::ValuesIn(kKeyCases), testing::CaseName());

TEST_F(DialogTest, CtrlBreakAsTheX11KeysymEndsTheDialogFromTheBoxOnly) {
  // What the X server sends for Ctrl+Pause: the keysym Break (0xFF6B), for
  // which the toolkit has no key code.
  const auto send = [](QWidget* widget) {
    // The key code is 0 and the keysym travels as the native virtual key, so the dialog can tell
    // this key only by that value.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::ControlModifier, 110, 0xFF6B, 0x4);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::ControlModifier, 110, 0xFF6B, 0x4);
    QCoreApplication::sendEvent(widget, &release);
  };
  // The button comes first because the box ends the dialog, after which there would be nothing
  // left to try.
  Focus(RunButtonOf(dlg()));
  send(&RunButtonOf(dlg()));
  EXPECT_TRUE(dlg().isVisible());
  Focus(KeywordBoxOf(dlg()));
  send(&KeywordBoxOf(dlg()));
  EXPECT_TRUE(Ended());
}

TEST_F(DialogTest, KeywordBoxWrapsFollowsTheCaretAndHasNoLimit) {
  Focus(KeywordBoxOf(dlg()));
  // A line longer than the box wraps on screen and stays one line of text.
  const QString longLine(300, QLatin1Char('w'));
  Type(&KeywordBoxOf(dlg()), longLine);
  EXPECT_EQ(KeywordBoxOf(dlg()).toPlainText(), longLine);
  // Wrapping is a matter of display: no line break may get into the keyword text where the screen
  // breaks the line.
  EXPECT_EQ(dlg().KeywordText(), std::string(300, 'w'));
  EXPECT_GT(KeywordBoxOf(dlg()).document()->firstBlock().layout()->lineCount(), 1);
  // More lines than the box shows: the text scrolls up to keep the caret in
  // view, though no scroll bar is shown.
  for (int i = 0; i < 20; ++i) {
    Press(Qt::Key_Return);
    Type(&KeywordBoxOf(dlg()), QStringLiteral("k%1").arg(i));
  }
  EXPECT_GT(KeywordBoxOf(dlg()).verticalScrollBar()->value(), 0);
  EXPECT_FALSE(KeywordBoxOf(dlg()).verticalScrollBar()->isVisible());
  // The caret's rectangle is given in the viewport's coordinates, so it can be held against the
  // viewport's own rectangle directly.
  const QRect caret = KeywordBoxOf(dlg()).cursorRect();
  EXPECT_TRUE(KeywordBoxOf(dlg()).viewport()->rect().contains(caret.center()));
}

TEST_F(DialogTest, ClickOnTheButtonRuns) {
  WriteRunFiles();
  ASSERT_TRUE(DropFile(m_input));
  ClickRun();
  EXPECT_EQ(Status(), U(kStatusFinished));
  EXPECT_EQ(ReadFile(m_output), kFiltered);
  EXPECT_TRUE(dlg().isVisible());
}

TEST_F(DialogTest, CloseBoxEndsTheDialog) {
  KeywordBoxOf(dlg()).setPlainText(QStringLiteral("typed"));
  // Closes the native window, the road a window manager's close box takes, instead of calling the
  // dialog. The typed text must not hold it back.
  dlg().windowHandle()->close();
  EXPECT_TRUE(Ended());
}

TEST_F(DialogTest, DoModalGivesCancelWhenEscapeEndsIt) {
  // SetUp's dialog is already on screen, so a new one takes its place that DoModal itself has to
  // show. It gets the same m_files.
  m_dlg = std::make_unique<QtDialogWindow>(nullptr, m_files);
  int result = -1;
  // DoModal does not return until the dialog ends, so the Escape is queued beforehand and runs
  // inside its event loop. The window is made active first so that the key meets it as it would
  // for a user.
  QTimer::singleShot(0, [&] {
    QApplication::setActiveWindow(m_dlg.get());
    PressOn(&KeywordBoxOf(*m_dlg), Qt::Key_Escape);
  });
  result = m_dlg->DoModal();
  EXPECT_EQ(result, IDCANCEL);
}

// Drops on each part of the dialog.
struct DropCase {
  const char* name;
  int target;  // 0 free area, 1 status line, 2 keyword box, 3 run button
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

const DropCase kDropCases[] = {{"free_area", 0}, {"status_line", 1}, {"keyword_box", 2}, {"run_button", 3}};

class DialogDropTest : public DialogTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DialogDropTest, ReachesTheDialogAndLeavesTheBoxAlone) {
  // The order must match the numbers in DropCase::target, which index this array.
  QWidget* targets[] = {&dlg(), &StatusLineOf(dlg()), &KeywordBoxOf(dlg()), &RunButtonOf(dlg())};
  QWidget& target = *targets[GetParam().target];
  // The dialog's centre is covered by a control, so the free area is hit in its margin instead.
  const QPoint at = GetParam().target == 0 ? QPoint(2, 2) : target.rect().center();
  KeywordBoxOf(dlg()).setPlainText(QStringLiteral("kept"));
  // Of two files the first is taken. The paths need not exist: a drop only records the path, and
  // the run is what looks for the file.
  EXPECT_TRUE(Drop(target, at, *FileDrag({"/data/logs/thread.txt", "/data/logs/other.txt"})));
  EXPECT_EQ(g_droppedPath, "/data/logs/thread.txt");
  EXPECT_EQ(Status(), U(kStatusDropped));
  EXPECT_EQ(KeywordBoxOf(dlg()).toPlainText(), QStringLiteral("kept"));
  // A second drop replaces the path and writes the sentence again.
  dlg().ShowStatusText(kStatusFinished);
  EXPECT_TRUE(Drop(target, at, *FileDrag({"/data/second dir/"})));
  // The space and the trailing slash must come through unchanged, with no tidying of the path.
  EXPECT_EQ(g_droppedPath, "/data/second dir/");
  EXPECT_EQ(Status(), U(kStatusDropped));
  EXPECT_EQ(KeywordBoxOf(dlg()).toPlainText(), QStringLiteral("kept"));
}

INSTANTIATE_TEST_SUITE_P(Targets, DialogDropTest, ::testing::ValuesIn(kDropCases), testing::CaseName());

TEST_F(DialogTest, TextAndWebLinkDragsAreNotTaken) {
  KeywordBoxOf(dlg()).setPlainText(QStringLiteral("kept"));
  // Two near misses: text that looks like a path but is not offered as a file list, and a real
  // list whose entry is not a local file. Having the right format is therefore not enough to be
  // taken.
  QMimeData text;
  text.setText(QStringLiteral("/data/logs/thread.txt"));
  QMimeData link;
  link.setData(QStringLiteral("text/uri-list"), "https://example.invalid/thread.txt\r\n");
  link.setText(QStringLiteral("https://example.invalid/thread.txt"));
  for (const QMimeData* data : {&text, &link}) {
    // The keyword box is the critical target, since a text box takes dragged text unless it is
    // kept from doing so.
    EXPECT_FALSE(Drop(KeywordBoxOf(dlg()), KeywordBoxOf(dlg()).rect().center(), *data));
    EXPECT_FALSE(Drop(dlg(), QPoint(2, 2), *data));
  }
  EXPECT_TRUE(g_droppedPath.empty());
  EXPECT_EQ(Status(), U(kStatusDropFile));
  EXPECT_EQ(KeywordBoxOf(dlg()).toPlainText(), QStringLiteral("kept"));
}

// A drag source as one on X11 can be: each read of the drag's data is a
// request to it, and once the drop is made it answers only the first.
class AnswersOnceAfterTheDrop : public QMimeData {
 public:
  explicit AnswersOnceAfterTheDrop(QByteArray list) : m_list(std::move(list)) {}
  // From here one more read is answered. The test calls it between the last move and the drop.
  void DropMade() { m_answersLeft = 1; }
  QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType) const override {
    // The counter -1 means no limit and is never changed. After DropMade it is 1: the first read
    // gives the list and brings it to 0, and the second gets an empty value, as from a source that
    // has gone.
    if (mimeType != QStringLiteral("text/uri-list") || m_answersLeft == 0) return {};
    if (m_answersLeft > 0) --m_answersLeft;
    return m_list;
  }

 private:
  QByteArray m_list;
  // Mutable because Qt asks for the data through a const method, yet each answer has to be
  // counted.
  mutable int m_answersLeft = -1;  // any number until the drop
};

TEST_F(DialogTest, DropIsTakenFromASourceThatAnswersOnceAfterIt) {
  AnswersOnceAfterTheDrop data(FileUriListOf(m_input));
  QWindow* window = dlg().windowHandle();
  const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
  // The events are sent by hand rather than through Drop, because the source must change its
  // behaviour after the moves and before the drop.
  QDragEnterEvent enter(QPoint(2, 2), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  ASSERT_TRUE(enter.isAccepted());
  // Several moves give the dialog a chance to read the data again and again, which must do no harm
  // while the source still answers.
  for (const int x : {3, 4, 5}) {
    QDragMoveEvent move(QPoint(x, 2), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    EXPECT_TRUE(move.isAccepted());
  }
  data.DropMade();
  QDropEvent drop(QPointF(5, 2), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(g_droppedPath, m_input);
  EXPECT_EQ(Status(), U(kStatusDropped));
}

TEST_F(DialogTest, NameThatIsNotUtf8IsRunAsItsBytes) {
  // "あ日" in Shift-JIS: not valid UTF-8, as on a disk written by another
  // system.
  const std::string input = m_dir / "\x82\xA0\x93\xFA.txt";
  WriteFile(input, kInput);
  WriteFile(m_dir / "kelvane.ini", "spam\n");
  ASSERT_TRUE(DropFile(input));
  EXPECT_EQ(g_droppedPath, input);
  ClickRun();
  EXPECT_EQ(Status(), U(kStatusFinished));
  EXPECT_EQ(ReadFile(m_dir / "\x82\xA0\x93\xFAJ.txt"), kFiltered);
}

TEST_F(DialogTest, JapaneseKeywordTypedInTheBoxMatchesAShiftJisLog) {
  // 宣伝 (90 E9 93 60) in the second record's body.
  WriteFile(m_input,
            "2009/10/18 a\n\x90\xE9\x93\x60\x82\xC5\x82\xB7\n"
            "2009/10/19 b\nok\n"
            "2009/10/20 c\nend\n");
  // The file is empty so that only the box can drop the record, but it must exist: without it the
  // run stops with the sentence that the keyword file was not opened.
  WriteFile(m_dir / "kelvane.ini", "");
  ASSERT_TRUE(DropFile(m_input));
  // Typed as Unicode, while the log holds Shift-JIS. The record is dropped only if the box's text
  // is converted to the log's bytes before the comparison.
  Type(&KeywordBoxOf(dlg()), U("宣伝"));
  ClickRun();
  EXPECT_EQ(Status(), U(kStatusFinished));
  EXPECT_EQ(ReadFile(m_output), "2009/10/19 b\r\nok\r\n2009/10/20 c\r\nend\r\n");
}

TEST_F(DialogTest, BoxTextIsTheCommandLinesConversionWithCrLf) {
  static const struct {
    const char* name;
    std::vector<std::string> lines;  // typed, Enter between them
  } cases[] = {
      {"ascii", {"abc", "def"}}, {"japanese", {"宣伝", "ID:Xy9"}}, {"not_in_cp932", {"😀x", "€"}},
      {"wave_dash", {"～"}},     {"empty_lines", {"", "a", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One dialog serves all the cases, so what the last one typed is removed first.
    KeywordBoxOf(dlg()).clear();
    Focus(KeywordBoxOf(dlg()));
    // Enter goes between the lines and not after the last. For "", "a", "" this sends Enter, "a",
    // Enter, so the empty first and last lines are kept.
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      if (i > 0) Press(Qt::Key_Return);
      Type(&KeywordBoxOf(dlg()), QString::fromStdString(c.lines[i]));
    }
    // The expected text comes from the command line's own conversion, so both ways in must treat a
    // keyword alike, including characters that the target code page lacks.
    EXPECT_EQ(dlg().KeywordText(), KeywordBoxText(c.lines, "UTF-8"));
  }
}

// A run through each outcome, the question answered in each way.
enum class Output { kNone, kFile, kDirectory };

// The fields up to answer set the scene; the rest say what must hold afterwards. The count of
// questions also catches a run that asks when there is nothing to replace.
struct RunCase {
  const char* name;
  bool dropped;
  bool ini;
  bool longRecord;
  Output output;
  Answer answer;
  const char* status;
  std::size_t questions;
  const char* outputAfter;  // null: not a file afterwards
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

constexpr char kOldOutput[] = "old output\r\n";

// A record of 151 pieces: the run stops when the 101st comes, writes it with
// the 100 before it, untested, and never reads the 50 after it.
std::string Lines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "line" + std::to_string(i) + "\n";
  return lines;
}
const std::string kLongRecord = "2009/10/18 long spam\n" + Lines(150);
// The header line and line0 to line99 make the 101 pieces that are written. The header holds
// "spam" and is written all the same, which shows that the record was not tested.
const std::string kLongRecordWritten = testing::WithCrLf("2009/10/18 long spam\n" + Lines(100));

// Must stay below kLongRecordWritten, whose characters it points to: objects in one source file
// are initialised in order. Each "no" leaves the old output and the drop's sentence, while a
// directory in the output's place is first asked about and then cannot be replaced.
const RunCase kRunCases[] = {
    {"nothing_dropped", false, true, false, Output::kNone, Answer::kEnter, kStatusDropFile, 0, nullptr},
    {"input_missing", true, true, false, Output::kNone, Answer::kEnter, kStatusDropFile, 0, nullptr},
    {"keyword_file_missing", true, false, false, Output::kNone, Answer::kEnter, kStatusKeywordFileNotOpened, 0,
     nullptr},
    {"finished", true, true, false, Output::kNone, Answer::kEnter, kStatusFinished, 0, kFiltered},
    {"replace_yes_by_enter", true, true, false, Output::kFile, Answer::kEnter, kStatusFinished, 1, kFiltered},
    {"replace_yes_by_click", true, true, false, Output::kFile, Answer::kClickYes, kStatusFinished, 1, kFiltered},
    {"replace_no_by_click", true, true, false, Output::kFile, Answer::kClickNo, kStatusDropped, 1, kOldOutput},
    {"replace_no_by_escape", true, true, false, Output::kFile, Answer::kEscape, kStatusDropped, 1, kOldOutput},
    {"replace_no_by_close_box", true, true, false, Output::kFile, Answer::kCloseBox, kStatusDropped, 1, kOldOutput},
    {"output_is_a_directory", true, true, false, Output::kDirectory, Answer::kEnter, kStatusOutputNotCreated, 1,
     nullptr},
    {"record_limit", true, true, true, Output::kNone, Answer::kEnter, kStatusRecordLimit, 0,
     kLongRecordWritten.c_str()},
};

class DialogRunTest : public DialogTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(DialogRunTest, ShowsTheOutcome) {
  const RunCase& c = GetParam();
  WriteFile(m_input, c.longRecord ? kLongRecord : std::string(kInput));
  if (c.ini) WriteFile(m_dir / "kelvane.ini", "spam\n");
  if (c.output == Output::kFile) WriteFile(m_output, kOldOutput);
  if (c.output == Output::kDirectory) {
    ASSERT_EQ(::mkdir(m_output.c_str(), 0755), 0);
  }
  if (c.dropped) {
    // The missing-input case is recognised by its expected sentence, which the table takes from
    // the same constant. It drops a name that is never created; the case with no drop does not get
    // here.
    ASSERT_TRUE(DropFile(c.status == kStatusDropFile ? m_dir / "gone.txt" : m_input));
  }

  BoxAnswerer answerer(c.answer);
  ClickRun();
  EXPECT_EQ(Status(), U(c.status));
  // Stops the test on a wrong count, since the first entry is read next.
  ASSERT_EQ(answerer.seen().size(), c.questions);
  if (c.questions == 1) {
    const SeenBox& q = answerer.seen()[0];
    EXPECT_EQ(q.text, U(kQuestionOverwrite));
    EXPECT_EQ(q.owner, &dlg()) << "the run's question belongs to the dialog";
    EXPECT_EQ(q.title, QString::fromStdString(ProgramName(ProgramFilePath())));
    EXPECT_EQ(q.icon, QMessageBox::Question);
    EXPECT_EQ(q.buttons, QMessageBox::Yes | QMessageBox::No);
    // With Yes as the default, Enter agrees to the replacement; the kEnter cases rely on this.
    EXPECT_EQ(q.defaultButton, QMessageBox::Yes);
    EXPECT_TRUE(q.buttonTexts.contains(U("はい(&Y)"))) << q.buttonTexts.join(',').toStdString();
    EXPECT_TRUE(q.buttonTexts.contains(U("いいえ(&N)"))) << q.buttonTexts.join(',').toStdString();
  }
  if (c.outputAfter == nullptr) {
    // A directory placed there by the test is allowed to remain; anything else under the output's
    // name would mean that the run wrote something.
    EXPECT_FALSE(testing::Exists(m_output) && c.output != Output::kDirectory);
  } else {
    EXPECT_EQ(ReadFile(m_output), c.outputAfter);
  }
  EXPECT_TRUE(dlg().isVisible());
  // The run is over: the dialog takes a drop again.
  EXPECT_TRUE(DropFile(m_dir / "next.txt"));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, DialogRunTest, ::testing::ValuesIn(kRunCases), testing::CaseName());

TEST_F(DialogTest, NoInputWhileTheQuestionIsOpen) {
  WriteRunFiles();
  WriteFile(m_output, kOldOutput);
  ASSERT_TRUE(DropFile(m_input));
  KeywordBoxOf(dlg()).setPlainText(QStringLiteral("kept"));
  // Both flags start at the failing value, so the test cannot pass if the function below is never
  // called.
  bool dropTaken = true;
  bool stillOpen = false;
  // The function runs while the question is open and tries every way in: drops, clicks, keys and
  // the close box. After that the question is answered with No.
  BoxAnswerer answerer(Answer::kClickNo, [&] {
    dropTaken = Drop(dlg(), QPoint(2, 2), *FileDrag({m_dir / "other.txt"}));
    Drop(KeywordBoxOf(dlg()), KeywordBoxOf(dlg()).rect().center(), *FileDrag({m_dir / "x.txt"}));
    ClickRun();
    RunButtonOf(dlg()).click();  // a click by another road, as an assistive tool makes it
    PressOn(&KeywordBoxOf(dlg()), Qt::Key_Escape);
    PressOn(&KeywordBoxOf(dlg()), Qt::Key_A);
    PressOn(&RunButtonOf(dlg()), Qt::Key_Space);
    dlg().windowHandle()->close();
    // Taken before the answer, so it shows that neither Escape nor the close request ended the
    // dialog beneath the question.
    stillOpen = dlg().isVisible();
  });
  ClickRun();
  EXPECT_FALSE(dropTaken);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(dlg().isVisible());
  // A second run would find the same old output and ask again, so a single box proves that none of
  // the clicks started one.
  EXPECT_EQ(answerer.seen().size(), 1u) << "a run was re-entered";
  // Also covers the drop on the keyword box, whose own answer was not kept.
  EXPECT_EQ(g_droppedPath, m_input);
  EXPECT_EQ(Status(), U(kStatusDropped));
  EXPECT_EQ(KeywordBoxOf(dlg()).toPlainText(), QStringLiteral("kept"));
  EXPECT_EQ(ReadFile(m_output), kOldOutput);
  // Once the question is answered the dialog takes input again.
  EXPECT_TRUE(DropFile(m_dir / "other.txt"));
  EXPECT_EQ(g_droppedPath, m_dir / "other.txt");
}

// File failures of a run: an error box on the dialog, which stays open, and
// the status line keeps the drop's sentence.

struct FailureCase {
  const char* name;
  // Selects the kind of file call that the test makes fail.
  enum { kWrite, kRead, kClose } call;
  bool bigInput;     // enough output to fill the write buffer mid-run
  const char* file;  // the file the box names, in the run's directory
  const char* kind;  // words of the failure's kind in the box
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The small input's output fits in the write buffer, so its first write comes at the close; the
// big one has to write during the run. With every read failing, the keyword file is named, as it
// is read before the input.
const FailureCase kFailureCases[] = {
    {"write_mid_run", FailureCase::kWrite, true, "threadJ.txt", kFileErrorDiskFull},
    {"write_at_close", FailureCase::kWrite, false, "threadJ.txt", kFileErrorDiskFull},
    {"read", FailureCase::kRead, false, "kelvane.ini", kFileErrorGeneric},
    {"close", FailureCase::kClose, false, "thread.txt", kFileErrorDiskFull},
};

class DialogFailureTest : public DialogTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DialogFailureTest, ErrorBoxNamesTheFileAndTheDialogStaysOpen) {
  const FailureCase& c = GetParam();
  std::string input = kInput;
  // Twice the buffer's size guarantees a write before the end. The added records hold no keyword
  // and are kept, and CR LF makes the output longer still.
  if (c.bigInput)
    while (input.size() < 2 * kWriteBufferSize) input += "2009/11/01 kept record with a long body of text\nbody\n";
  WriteFile(m_input, input);
  WriteFile(m_dir / "kelvane.ini", "spam\n");
  ASSERT_TRUE(DropFile(m_input));

  bool dropTaken = true;
  // Tries a drop while the error box is open and then dismisses the box. dropTaken starts as true,
  // so a box that never appears fails the check as well.
  BoxAnswerer answerer(Answer::kEnter, [&] { dropTaken = DropFile(m_dir / "other.txt"); });
  // Every call of the kind fails while the run lasts.
  if (c.call == FailureCase::kWrite) m_files.FailCalls(FileCall::kWrite, 0, ENOSPC, FaultFileSystem::kAll);
  if (c.call == FailureCase::kRead) m_files.FailCalls(FileCall::kRead, 0, EIO, FaultFileSystem::kAll);
  if (c.call == FailureCase::kClose) m_files.FailCalls(FileCall::kClose, 0, EIO, FaultFileSystem::kAll);
  ClickRun();
  // Calls must pass again before the second run below.
  m_files.Reset();
  EXPECT_FALSE(dropTaken) << "a drop was taken while the error box was open";
  ASSERT_EQ(answerer.seen().size(), 1u);
  const SeenBox& box = answerer.seen()[0];
  EXPECT_EQ(box.owner, &dlg());
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  EXPECT_EQ(box.title, QString::fromStdString(ProgramName(ProgramFilePath())));
  EXPECT_TRUE(box.text.contains(QString::fromStdString(m_dir / c.file))) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains(U(c.kind))) << box.text.toStdString();
  EXPECT_EQ(Status(), U(kStatusDropped));
  EXPECT_TRUE(dlg().isVisible());
  // The path outlives the failure, so the user can run again without another drop, as the end of
  // this test does.
  EXPECT_EQ(g_droppedPath, m_input);
  // The next run goes as usual.
  BoxAnswerer yes(Answer::kEnter);
  ClickRun();
  EXPECT_EQ(Status(), U(kStatusFinished));
}

INSTANTIATE_TEST_SUITE_P(Failures, DialogFailureTest, ::testing::ValuesIn(kFailureCases), testing::CaseName());

}  // namespace
}  // namespace kelvane
