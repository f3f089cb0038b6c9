// F1 pressed in the dialog as a user presses it, with every message box it
// opens read and closed at once.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <utility>
#include <vector>

namespace kelvane::testing {

// F1 with the focus on widget; gives the texts and icons of the boxes that
// opened.
inline std::vector<std::pair<QString, QMessageBox::Icon>> PressF1(QWidget* widget) {
  std::vector<std::pair<QString, QMessageBox::Icon>> boxes;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxes.emplace_back(box->text(), box->icon());
      box->done(QMessageBox::Ok);
    }
  });
  timer.start();
  widget->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(widget, Qt::Key_F1);
  return boxes;
}

}  // namespace kelvane::testing
