// kelvane: the dialog. Drop a text file on it, type keywords one per line,
// press "実行".
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <optional>

#include "app/core/command_line.h"
#include "app/core/record_filter_app.h"
#include "app/qt/application_identity.h"
#include "app/qt/desktop_folder.h"
#include "app/qt/toolkit_start.h"
#include "app/qt/translations.h"
#include "platform/process.h"
#include "platform/user_language.h"

int main(int argc, char** argv) {
  using namespace kelvane;
  PrepareProcessForFileErrors();
  // The toolkit sets the locale from the environment too, but only once it
  // starts; the texts before it follow the same locale.
  std::setlocale(LC_ALL, "");
  const MessageLanguage language = UserMessageLanguage();
  // Read before the toolkit starts, so that --help, --version and a usage
  // error need no display; the toolkit's own options are stepped over and
  // left in argv for it. The file name stays the file system's bytes.
  const CCommandLineInfo info = ParseDialogCommandLine(argc, argv, ToolkitCommandLineOptions());
  const StreamWriter write = [](std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
  };
  if (const std::optional<int> status = AnswerWithoutDialog(info, language, write)) return *status;

  std::optional<QApplication> application;
  {
    const ToolkitStartGuard guard(language);
    application.emplace(argc, argv);
  }
  SetApplicationIdentity();

  InstallToolkitTranslation(*application);
  PrepareDialogStart(
      info,
      [](std::string& error) {
        QString reason;
        const bool entered = EnterDesktopFolder(DesktopFolderPath(), reason);
        error = reason.toLocal8Bit().toStdString();
        return entered;
      },
      write);
  // InitInstance gives false: the dialog has ended and the process ends
  // with it, with no event loop after it and nothing waited for.
  theApp.InitInstance();
  EndProcessAtOnce(0);
  return 0;
}
