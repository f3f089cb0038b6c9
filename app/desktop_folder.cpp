#include "app/desktop_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "filter/status_text.h"
#include "platform/ansi_codepage.h"

namespace kelvane {
namespace {

// Written as UTF-8 here and stored in Shift-JIS: a keyword is compared byte
// for byte with the log, and the logs are Shift-JIS.
constexpr char kInitialKeywordFileText[] =
    "// kelvane.ini: 除きたいレコードのキーワードを1行に1つ書きます。\n"
    "// 「//」で始まる行は注釈で、キーワードになりません。\n"
    "// 行の空白もキーワードの一部です。大文字と小文字は区別されます。\n"
    "// キーワードはログのバイトのまま比べられます。Shift-JIS のログには、\n"
    "// このファイルを Shift-JIS のまま保存してください。\n"
    "// 例 (行頭の「// 」を消すとキーワードになります):\n"
    "// ID:Xy9ZzSp4\n";

}  // namespace

QString DesktopFolderPath() {
  // A relative XDG_CONFIG_HOME is invalid and must be ignored; the toolkit's
  // own lookup would take it relative to wherever the program started.
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
  return QDir(config).filePath(QStringLiteral("kelvane"));
}

std::string InitialKeywordFileBytes() {
  std::string text;
  for (const char* p = kInitialKeywordFileText; *p != '\0'; ++p) {
    if (*p == '\n') text += '\r';
    text += *p;
  }
  return ToAnsiCodePage(text, "UTF-8");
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
      const std::string bytes = InitialKeywordFileBytes();
      const bool written =
          ini.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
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
