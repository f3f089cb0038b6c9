// The dialog's controls as a test reaches them: by the resource names they
// carry as object names, as a tool outside the dialog would find them.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "app/qt/keyword_edit.h"
#include "app/qt/status_line.h"

namespace kelvane {

template <typename Control>
Control& FindControl(const QWidget& dialog, const char* name) {
  auto* control = dynamic_cast<Control*>(dialog.findChild<QWidget*>(QString::fromLatin1(name)));
  if (control == nullptr) throw std::runtime_error(std::string("the dialog has no control ") + name);
  return *control;
}

inline StatusLine& StatusLineOf(const QWidget& dialog) { return FindControl<StatusLine>(dialog, "IDC_STATUS"); }
inline KeywordEdit& KeywordBoxOf(const QWidget& dialog) { return FindControl<KeywordEdit>(dialog, "IDC_KEYWORDS"); }
inline QPushButton& RunButtonOf(const QWidget& dialog) { return FindControl<QPushButton>(dialog, "IDC_RUN"); }

// Shows the dialog as the active window, where keys reach it; false if it is
// never exposed.
inline bool ShowActive(QWidget& dialog) {
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  return QTest::qWaitForWindowExposed(&dialog);
}

}  // namespace kelvane
