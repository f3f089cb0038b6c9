// Answers the message boxes a test's run opens, as a user would, and keeps
// what each box showed.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace kelvane::testing {

// One message box the dialog showed, as the user saw it.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton;
  QStringList buttonTexts;
  QWidget* owner;  // the window the box belongs to
};

enum class Answer { kEnter, kEscape, kClickYes, kClickNo, kCloseBox };

// Answers every message box that opens while it lives, as a user would, and
// keeps what each box showed. whileOpen runs first, with the box open.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(Answer answer, std::function<void()> whileOpen = {})
      : m_answer(answer), m_whileOpen(std::move(whileOpen)) {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start();
  }

  const std::vector<SeenBox>& seen() const { return m_seen; }

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || m_answered.count(box) || !box->isVisible() || m_busy) return;
    m_busy = true;
    m_answered.insert(box);
    QMessageBox::StandardButtons buttons;
    QStringList texts;
    for (QAbstractButton* b : box->buttons()) {
      buttons |= box->standardButton(b);
      texts << b->text();
    }
    m_seen.push_back({box->windowTitle(), box->text(), box->icon(), buttons,
                      box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton, texts,
                      box->parentWidget()});
    if (m_whileOpen) m_whileOpen();
    switch (m_answer) {
      case Answer::kEnter:
        QTest::keyClick(box, Qt::Key_Return);
        break;
      case Answer::kEscape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
      case Answer::kClickYes:
        if (QAbstractButton* b = box->button(QMessageBox::Yes)) QTest::mouseClick(b, Qt::LeftButton);
        break;
      case Answer::kClickNo:
        if (QAbstractButton* b = box->button(QMessageBox::No)) QTest::mouseClick(b, Qt::LeftButton);
        break;
      case Answer::kCloseBox:
        box->windowHandle()->close();
        break;
    }
    // Whatever the answer, a box left open would hang the test.
    if (box->isVisible()) box->done(QMessageBox::Cancel);
    m_busy = false;
  }

  Answer m_answer;
  std::function<void()> m_whileOpen;
  QTimer m_timer;
  std::vector<SeenBox> m_seen;
  std::set<QMessageBox*> m_answered;
  bool m_busy = false;
};

}  // namespace kelvane::testing
