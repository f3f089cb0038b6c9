// kelvane: the dialog. Drop a text file on it, type keywords one per line,
// press "実行".
#include <QApplication>
#include <cstdio>
#include <optional>

#include "app/application_identity.h"
#include "app/command_line.h"
#include "app/desktop_folder.h"
#include "app/record_filter_app.h"
#include "app/toolkit_start.h"
#include "app/translations.h"
#include "platform/full_path.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  using namespace kelvane;
  PrepareProcessForFileErrors();
  // Read before the toolkit starts, so that --help, --version and a usage
  // error need no display; the toolkit's own options are stepped over and
  // left in argv for it. The file name stays the file system's bytes.
  const CCommandLineInfo info = ParseDialogCommandLine(argc, argv, ToolkitCommandLineOptions());
  switch (info.m_action) {
    case CCommandLineInfo::Action::kHelp:
      std::fputs(DialogUsageText(), stdout);
      return 0;
    case CCommandLineInfo::Action::kVersion:
      std::fputs(DialogVersionText().c_str(), stdout);
      return 0;
    case CCommandLineInfo::Action::kUsageError:
      std::fprintf(stderr, "kelvane: unknown option %s\n%s", info.m_strError.c_str(), DialogUsageText());
      return 2;
    case CCommandLineInfo::Action::kShowDialog:
      break;
  }

  std::optional<QApplication> application;
  {
    const CToolkitStartGuard guard;
    application.emplace(argc, argv);
  }
  SetApplicationIdentity();

  InstallToolkitTranslation(*application);
  // Made absolute before the current directory changes.
  theApp.m_strFileToOpen = MakeFullPath(info.m_strFileName);
  if (info.m_bDesktopFolder) {
    QString error;
    if (!EnterDesktopFolder(DesktopFolderPath(), error))
      std::fprintf(stderr, "kelvane: %s; kelvane.ini is looked for in the current directory\n",
                   error.toLocal8Bit().constData());
  }
  // InitInstance gives false: the dialog has ended and the process ends
  // with it, with no event loop after it and nothing waited for.
  theApp.InitInstance();
  EndProcessAtOnce(0);
  return 0;
}
