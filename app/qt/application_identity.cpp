#include "app/qt/application_identity.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "kelvane/version.h"

namespace kelvane {

void SetApplicationIdentity() {
  QCoreApplication::setApplicationName(QStringLiteral("kelvane"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersionDotted));
  // The id the desktop entry is installed under, so that the desktop
  // matches the window with its entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(KELVANE_APP_ID));
}

}  // namespace kelvane
