#include "app/qt/desktop_folder.h"

#include <QStandardPaths>
#include <string>

#include "app/core/first_start.h"
#include "platform/file_system.h"

namespace kelvane {

QString DesktopFolderPath() {
  // A relative XDG_CONFIG_HOME is invalid and must be ignored; the toolkit's
  // own lookup would take it relative to wherever the program started.
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!config.startsWith(QLatin1Char('/'))) {
    config = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QStringLiteral("/.config");
  }
  if (!config.endsWith(QLatin1Char('/'))) config += QLatin1Char('/');
  return config + QStringLiteral("kelvane");
}

bool EnterDesktopFolder(const QString& folder, QString& error) {
  // Paths cross to the file system as its own bytes, the locale's (UTF-8).
  std::string reason;
  const bool entered = EnterDesktopFolder(folder.toLocal8Bit().toStdString(), DefaultFileSystem(), reason);
  error = QString::fromLocal8Bit(reason);
  return entered;
}

}  // namespace kelvane
