#include "app/core/command_line.h"

#include <string_view>

#include "app/core/record_filter_app.h"
#include "kelvane/version.h"
#include "platform/full_path.h"

namespace kelvane {
namespace {

// The toolkit's option that arg is, or null: "-name", "--name", and
// "-name=value" for one that takes a value. valueIncluded tells the last.
const ToolkitOption* FindToolkitOption(std::string_view arg, std::span<const ToolkitOption> options,
                                       bool& valueIncluded) {
  if (arg.starts_with("--")) arg.remove_prefix(1);
  const std::size_t equals = arg.find('=');
  const std::string_view name = arg.substr(0, equals);
  for (const ToolkitOption& option : options) {
    if (name != option.name) continue;
    valueIncluded = equals != std::string_view::npos;
    if (valueIncluded && !option.takesValue) return nullptr;
    return &option;
  }
  return nullptr;
}

// Takes arg into info when it is one of the dialog's own options; false
// when it is none of them. The first of --help and --version is the one
// answered.
bool TakeDialogOption(std::string_view arg, CCommandLineInfo& info) {
  using Action = CCommandLineInfo::Action;
  const auto answerWith = [&info](Action action) {
    if (info.m_action == Action::kShowDialog) info.m_action = action;
  };
  if (arg == "--desktop") {
    info.m_bDesktopFolder = true;
  } else if (arg == "--help" || arg == "-h") {
    answerWith(Action::kHelp);
  } else if (arg == "--version") {
    answerWith(Action::kVersion);
  } else {
    return false;
  }
  return true;
}

}  // namespace

CCommandLineInfo ParseDialogCommandLine(int argc, const char* const* argv,
                                        std::span<const ToolkitOption> toolkitOptions) {
  CCommandLineInfo info;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded || arg.size() <= 1 || arg.front() != '-') {
      // Only the first file counts, as only the first file of a drop does.
      if (info.m_strFileName.empty()) info.m_strFileName = arg;
      continue;
    }
    bool valueIncluded = false;
    if (const ToolkitOption* option = FindToolkitOption(arg, toolkitOptions, valueIncluded)) {
      if (option->takesValue && !valueIncluded) ++i;  // the value is the toolkit's too
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (!TakeDialogOption(arg, info)) {
      info.m_action = CCommandLineInfo::Action::kUsageError;
      info.m_strError = arg;
      return info;
    }
  }
  return info;
}

const char* DialogUsageText(MessageLanguage language) {
  // The one line that differs is where each system keeps a user's folder
  // (app/qt/desktop_folder.h, app/win32/desktop_folder.h), and where to read on.
  if (language == MessageLanguage::kJapanese) {
    return "使い方: kelvane [--desktop] [ファイル]\n"
           "ダイアログを開きます。ファイルは、ダイアログにドロップされたものとして扱います。\n"
#ifdef _WIN32
           "  --desktop  %APPDATA%\\kelvane\\ で起動する (最初の起動で、注釈行だけの\n"
           "             kelvane.ini とともに作る)\n"
#else
           "  --desktop  ${XDG_CONFIG_HOME:-~/.config}/kelvane/ で起動する (最初の起動で、\n"
           "             注釈行だけの kelvane.ini とともに作る)\n"
#endif
           "  --help     この説明を表示して終了する\n"
           "  --version  版を表示して終了する\n"
#ifdef _WIN32
           "詳しくは readme.txt を見てください。\n";
#else
           "詳しくは kelvane(1) を見てください。\n";
#endif
  }
  return "Usage: kelvane [--desktop] [FILE]\n"
         "Opens the dialog; FILE is taken as if it had been dropped on it.\n"
#ifdef _WIN32
         "  --desktop  start in %APPDATA%\\kelvane\\, made with a kelvane.ini of\n"
         "             comment lines on first start\n"
#else
         "  --desktop  start in ${XDG_CONFIG_HOME:-~/.config}/kelvane/, made with a\n"
         "             kelvane.ini of comment lines on first start\n"
#endif
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n"
#ifdef _WIN32
         "See readme.txt.\n";
#else
         "See kelvane(1).\n";
#endif
}

std::string DialogVersionText() { return std::string("kelvane ") + kVersionDotted + "\n"; }

std::optional<int> AnswerWithoutDialog(const CCommandLineInfo& info, MessageLanguage language,
                                       const StreamWriter& write) {
  switch (info.m_action) {
    case CCommandLineInfo::Action::kHelp:
      write(stdout, DialogUsageText(language));
      return 0;
    case CCommandLineInfo::Action::kVersion:
      write(stdout, DialogVersionText());
      return 0;
    case CCommandLineInfo::Action::kUsageError:
      write(stderr, std::string(language == MessageLanguage::kJapanese ? "kelvane: 不明なオプションです: "
                                                                       : "kelvane: unknown option ") +
                        info.m_strError + "\n" + DialogUsageText(language));
      return 2;
    case CCommandLineInfo::Action::kShowDialog:
      break;
  }
  return std::nullopt;
}

void PrepareDialogStart(const CCommandLineInfo& info, const std::function<bool(std::string& error)>& enterDesktopFolder,
                        const StreamWriter& write) {
  theApp.m_strFileToOpen = MakeFullPath(info.m_strFileName);
  if (!info.m_bDesktopFolder) return;
  std::string error;
  if (!enterDesktopFolder(error))
    write(stderr, "kelvane: " + error + "; kelvane.ini is looked for in the current directory\n");
}

}  // namespace kelvane
