// kelvane: the dialog. Drop a text file on it, type keywords one per line,
// press "実行".
#include <QApplication>
#include <cstdio>

#include "app/application_identity.h"
#include "app/command_line.h"
#include "app/desktop_folder.h"
#include "app/record_filter_app.h"
#include "app/translations.h"
#include "platform/full_path.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  using namespace kelvane;
  PrepareProcessForFileErrors();
  QApplication application(argc, argv);
  SetApplicationIdentity();

  // The toolkit has taken its own options out of argv; the rest are ours,
  // still the file system's bytes.
  const CCommandLineInfo info = ParseDialogCommandLine(argc, argv);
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

  InstallToolkitTranslation(application);
  // Made absolute before the current directory changes.
  theApp.m_strFileToOpen = MakeFullPath(info.m_strFileName);
  if (info.m_bDesktopFolder) {
    QString error;
    if (!EnterDesktopFolder(DesktopFolderPath(), error))
      std::fprintf(stderr, "kelvane: %s; kelvane.ini is looked for in the current directory\n",
                   error.toLocal8Bit().constData());
  }
  // InitInstance gives false: the dialog has ended and the process ends
  // with it, with no event loop after it.
  theApp.InitInstance();
  return 0;
}
