#include "app/desktop_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/first_start.h"

namespace kelvane {

QString DesktopFolderPath() {
  // A relative XDG_CONFIG_HOME is invalid and must be ignored; the toolkit's
  // own lookup would take it relative to wherever the program started.
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
  return QDir(config).filePath(QStringLiteral("kelvane"));
}

namespace {

// The first start's calls on the toolkit, on paths in the file system's
// own bytes.
class ToolkitFolderCalls : public FolderCalls {
 public:
  bool MakeFolder(const std::string& folder) override { return QDir().mkpath(Name(folder)); }

  std::string PathIn(const std::string& folder, const char* name) override {
    return Bytes(QDir(Name(folder)).filePath(QString::fromLatin1(name)));
  }

  bool NothingNamed(const std::string& path) override {
    const QFileInfo info(Name(path));
    return !info.exists() && !info.isSymLink();
  }

  NewFile WriteNewFile(const std::string& path, std::string_view bytes) override {
    QFile file(Name(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return NewFile::kNotMade;
    const auto size = static_cast<qint64>(bytes.size());
    const bool whole = file.write(bytes.data(), size) == size;
    file.close();
    if (whole && file.error() == QFileDevice::NoError) return NewFile::kWritten;
    file.remove();
    return NewFile::kFailed;
  }

  bool EnterFolder(const std::string& folder) override { return QDir::setCurrent(Name(folder)); }

 private:
  static QString Name(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
  static std::string Bytes(const QString& name) { return QFile::encodeName(name).toStdString(); }
};

}  // namespace

bool EnterDesktopFolder(const QString& folder, QString& error) {
  ToolkitFolderCalls calls;
  std::string reason;
  const bool entered = EnterDesktopFolder(QFile::encodeName(folder).toStdString(), calls, reason);
  error = QFile::decodeName(QByteArray::fromStdString(reason));
  return entered;
}

}  // namespace kelvane
