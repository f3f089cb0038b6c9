/*
 * Gives Qt the program's name and version and its desktop file name, all through static setters
 * that need no application object passed in.
 */
#include "app/application_identity.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "kelvane/version.h"

namespace kelvane {

void SetApplicationIdentity() {
  QCoreApplication::setApplicationName(QStringLiteral("kelvane"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersionDotted));
  QGuiApplication::setDesktopFileName(QStringLiteral("kelvane"));
}

}  // namespace kelvane
