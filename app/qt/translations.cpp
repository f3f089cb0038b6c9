#include "app/qt/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kelvane {

bool InstallToolkitTranslation(QCoreApplication& application) {
  // Lives as long as the process: an installed translator must outlive every
  // widget that asks it.
  static QTranslator translator;
  if (!translator.isEmpty()) return true;
  if (!translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  return application.installTranslator(&translator);
}

}  // namespace kelvane
