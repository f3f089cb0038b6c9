#include "cli/cli_options.h"

#include <getopt.h>

#include <string>

#include "kelvane/version.h"

namespace kelvane {

namespace {

enum LongOnly : int { kOptionHelp = 0x100, kOptionVersion };

// The synopsis, the first line of the help and of every usage error.
constexpr char kUsageHeading[] = "使い方: kelvane-cli [-k キーワード]... [-y | -n] ファイル...";

}  // namespace

CliAction ParseCommandLine(int argc, char** argv, CliOptions& options, std::string& error) {
  static const option kLongOptions[] = {
      {"help", no_argument, nullptr, kOptionHelp},
      {"version", no_argument, nullptr, kOptionVersion},
      {nullptr, 0, nullptr, 0},
  };
  options = CliOptions{};
  bool yes = false;
  bool no = false;
  bool help = false;
  bool version = false;
  opterr = 0;  // the reasons are told in Japanese below
  optind = 0;  // a full restart of getopt, so that parsing can be repeated
  for (;;) {
    const int c = getopt_long(argc, argv, ":k:yn", kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'k':
        options.keywords.emplace_back(optarg);
        break;
      case 'y':
        yes = true;
        break;
      case 'n':
        no = true;
        break;
      case kOptionHelp:
        help = true;
        break;
      case kOptionVersion:
        version = true;
        break;
      case ':':
        error = "オプション -k には値が必要です。";
        return CliAction::kUsageError;
      default: {
        // optopt names a short option; for a long one (unknown, or given a
        // value it takes none of) the argument itself is shown.
        const std::string name = optopt > 0 && optopt < kOptionHelp
                                     ? std::string("-") + static_cast<char>(optopt)
                                     : std::string(argv[optind - 1]);
        error = "不明なオプションです: " + name;
        return CliAction::kUsageError;
      }
    }
  }
  if (help) return CliAction::kHelp;
  if (version) return CliAction::kVersion;
  if (yes && no) {
    error = "-y と -n は同時に指定できません。";
    return CliAction::kUsageError;
  }
  for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
  if (options.files.empty()) {
    error = "ファイルが指定されていません。";
    return CliAction::kUsageError;
  }
  options.answer = yes ? OverwriteAnswer::kYes : no ? OverwriteAnswer::kNo : OverwriteAnswer::kAsk;
  return CliAction::kRun;
}

const char* UsageText() {
  static const std::string text = std::string(kUsageHeading) + "\n詳しくは kelvane-cli --help を見てください。\n";
  return text.c_str();
}

const char* HelpText() {
  static const std::string text = std::string(kUsageHeading) +
                                  "\n"
                                  "\n"
                                  "テキストファイルをレコード(日付などの見出し行とそれに続く行)に分け、\n"
                                  "キーワードを含むレコードを除いて、入力と同じフォルダーの\n"
                                  "「名前J.拡張子」に書き出します。キーワードは -k と、現在のフォルダーの\n"
                                  "kelvane.ini (1行に1つ、「//」で始まる行は注釈) から取ります。\n"
                                  "\n"
                                  "  -k キーワード  キーワード欄に1行ずつ入力したものとして加える(繰り返し可)\n"
                                  "  -y             出力ファイルがあれば確認せずに上書きする\n"
                                  "  -n             出力ファイルがあれば上書きしない\n"
                                  "      --help     この説明を表示して終了する\n"
                                  "      --version  版を表示して終了する\n"
                                  "\n"
                                  "-y も -n もないとき、標準入力が端末なら上書きの前に確認し、\n"
                                  "そうでなければ上書きしません。\n"
                                  "ファイルごとに、その実行が残したステータス行を標準出力に表示します。\n"
                                  "\n"
                                  "終了コード: 0 すべての実行が「編集が終了しました。」で終わった、\n"
                                  "            1 そうでない実行があった、2 使い方の誤り。\n";
  return text.c_str();
}

const char* VersionText() {
  static const std::string text = std::string("kelvane ") + kVersionDotted + "\n" + kProductName +
                                  " (" + kFileDescription + ") " + kProductVersion + "\n";
  return text.c_str();
}

}  // namespace kelvane
