#include "app/desktop_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "filter/status_text.h"
#include "kelvane/first_keyword_file.h"

namespace kelvane {

QString DesktopFolderPath() {
  // A relative XDG_CONFIG_HOME is invalid and must be ignored; the toolkit's
  // own lookup would take it relative to wherever the program started.
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
  return QDir(config).filePath(QStringLiteral("kelvane"));
}

bool EnterDesktopFolder(const QString& folder, QString& error) {
  if (!QDir().mkpath(folder)) {
    error = QStringLiteral("cannot make the folder %1").arg(folder);
    return false;
  }
  const QString iniPath = QDir(folder).filePath(QString::fromLatin1(kKeywordFileName));
  // A link, a folder or anything else of that name is the user's: left as
  // it is, and the run reports what it finds.
  if (!QFileInfo(iniPath).exists() && !QFileInfo(iniPath).isSymLink()) {
    QFile ini(iniPath);
    if (ini.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      const auto size = static_cast<qint64>(kFirstKeywordFile.size());
      const bool written = ini.write(kFirstKeywordFile.data(), size) == size;
      ini.close();
      if (!written) {
        ini.remove();
        error = QStringLiteral("cannot write %1").arg(iniPath);
        return false;
      }
    }
  }
  if (!QDir::setCurrent(folder)) {
    error = QStringLiteral("cannot enter the folder %1").arg(folder);
    return false;
  }
  return true;
}

}  // namespace kelvane
