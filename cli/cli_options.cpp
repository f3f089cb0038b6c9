#include "cli/cli_options.h"

#include <getopt.h>

#include <string>

#include "cli/messages.h"
#include "filter/status_text.h"
#include "kelvane/version.h"

namespace kelvane {

namespace {

enum LongOnly : int {
  kOptionHelp = 0x100,
  kOptionVersion,
  kOptionEncoding,
  kOptionFold,
  kOptionKana,
  kOptionRegex,
  kOptionChain,
  kOptionRemoved,
};

struct EncodingName {
  const char* name;
  EncodingChoice choice;
};

// The values of --encoding, in any case of their letters.
constexpr EncodingName kEncodingNames[] = {
    {"auto", EncodingChoice::kAuto},
    {"cp932", EncodingChoice::kCp932},
    {"utf-8", EncodingChoice::kUtf8},
};

// Compares a lowercased copy with the whole name: "UTF-8" becomes "utf-8" and matches, while
// "utf8" is refused. On false, choice keeps its earlier value.
bool ParseEncoding(const char* value, EncodingChoice& choice) {
  std::string lower(value);
  for (char& c : lower) {
    // Folds ASCII letters only, by hand, so the result does not depend on the locale that main
    // sets.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const EncodingName& e : kEncodingNames) {
    if (lower == e.name) {
      choice = e.choice;
      return true;
    }
  }
  return false;
}

// The synopsis, the first line of the help and of every usage error.
std::string UsageHeading() { return Tr("Usage: kelvane-cli [-k KEYWORD]... [-y | -n] FILE..."); }

// What the options said, before they are weighed together.
struct GivenOptions {
  bool yes = false;
  bool no = false;
  bool help = false;
  bool version = false;
  const char* badEncoding = nullptr;  // the first --encoding value not known
  const char* badChain = nullptr;     // the first --chain value not known
  bool removedEmpty = false;          // --removed= with no FILE
};

// Takes one of the filtering options (--fold, --kana, --regex, --chain[=N],
// --removed=FILE, -v); false for any other.
bool ReadFilterOption(int c, CliOptions& options, GivenOptions& given) {
  switch (c) {
    case 'v':
      options.verbose = true;
      return true;
    case kOptionFold:
      options.ng.fold = true;
      return true;
    case kOptionKana:
      options.ng.kana = true;
      return true;
    case kOptionRegex:
      options.ng.regex = true;
      return true;
    case kOptionChain: {
      // --chain=N is the word chain=N of an option line.
      const std::string word = optarg == nullptr ? "chain" : std::string("chain=") + optarg;
      if (!ReadOptionWord(word, options.ng) && given.badChain == nullptr) given.badChain = optarg;
      return true;
    }
    case kOptionRemoved:
      options.removed = optarg == nullptr ? "" : optarg;
      given.removedEmpty = options.removed.empty();
      return true;
    default:
      return false;
  }
}

// The reason for an option that getopt could not take (it gave ':' or '?'):
// a missing value, or an unknown option, named as the user wrote it.
std::string UntakenOptionReason(int c, char** argv) {
  // The getopt of BSD and MinGW reports a long option given a value it
  // takes none of as a missing value too; that one falls to the last line.
  if (c == ':' && optopt == 'k') return Tr(kMissingValueReason);
  if (c == ':' && optopt == kOptionEncoding) return Tr(kMissingEncodingReason);
  if (c == ':' && optopt == kOptionRemoved) return Tr(kMissingRemovedReason);
  // optopt names a short option; for a long one (unknown, or given a value
  // it takes none of) the argument itself is shown.
  const std::string name =
      optopt > 0 && optopt < kOptionHelp ? std::string("-") + static_cast<char>(optopt) : std::string(argv[optind - 1]);
  return Tr(kUnknownOptionReason) + name;
}

// Reads every option of argv into options (the keywords, the encoding) and
// given; false, with the reason in error, at the first one that cannot be
// taken. optind then points at the first operand.
bool ReadOptions(int argc, char** argv, CliOptions& options, GivenOptions& given, std::string& error) {
  static const option kLongOptions[] = {
      {"help", no_argument, nullptr, kOptionHelp},
      {"version", no_argument, nullptr, kOptionVersion},
      {"encoding", required_argument, nullptr, kOptionEncoding},
      {"fold", no_argument, nullptr, kOptionFold},
      {"kana", no_argument, nullptr, kOptionKana},
      {"regex", no_argument, nullptr, kOptionRegex},
      {"chain", optional_argument, nullptr, kOptionChain},
      {"removed", required_argument, nullptr, kOptionRemoved},
      {"verbose", no_argument, nullptr, 'v'},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;  // the reasons are told in Japanese
  optind = 0;  // a full restart of getopt, so that parsing can be repeated
  int c = 0;
  while ((c = getopt_long(argc, argv, ":k:ynv", kLongOptions, nullptr)) != -1) {
    switch (c) {
      case 'k':
        options.keywords.emplace_back(optarg);
        break;
      case 'y':
        given.yes = true;
        break;
      case 'n':
        given.no = true;
        break;
      case kOptionHelp:
        given.help = true;
        break;
      case kOptionVersion:
        given.version = true;
        break;
      case kOptionEncoding:
        if (!ParseEncoding(optarg, options.encoding) && given.badEncoding == nullptr) given.badEncoding = optarg;
        break;
      default:
        if (ReadFilterOption(c, options, given)) break;
        error = UntakenOptionReason(c, argv);
        return false;
    }
  }
  return true;
}

}  // namespace

CliAction ParseCommandLine(int argc, char** argv, CliOptions& options, std::string& error) {
  options = CliOptions{};
  GivenOptions given;
  if (!ReadOptions(argc, argv, options, given, error)) return CliAction::kUsageError;
  if (given.help) return CliAction::kHelp;
  if (given.version) return CliAction::kVersion;
  if (given.badEncoding != nullptr) {
    error = std::string(Tr(kBadEncodingReason)) + given.badEncoding;
    return CliAction::kUsageError;
  }
  if (given.removedEmpty) {
    error = Tr(kMissingRemovedReason);
    return CliAction::kUsageError;
  }
  if (given.badChain != nullptr) {
    error = std::string(Tr(kBadChainReason)) + given.badChain;
    return CliAction::kUsageError;
  }
  if (given.yes && given.no) {
    error = Tr(kYesAndNoReason);
    return CliAction::kUsageError;
  }
  for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
  if (options.files.empty()) {
    error = Tr(kNoFileReason);
    return CliAction::kUsageError;
  }
  if (!options.removed.empty() && options.files.size() > 1) {
    error = Tr(kRemovedWithSeveralReason);
    return CliAction::kUsageError;
  }
  options.answer = given.yes ? OverwriteAnswer::kYes : given.no ? OverwriteAnswer::kNo : OverwriteAnswer::kAsk;
  return CliAction::kRun;
}

// The static string is built on the first call, which fixes its language and keeps the returned
// pointer valid between calls.
const char* UsageText() {
  static const std::string text = UsageHeading() + "\n" + Tr("Try 'kelvane-cli --help' for more information.\n");
  return text.c_str();
}

const char* HelpText() {
  static const std::string text = UsageHeading() + "\n\n" +
                                  TrFormat(
                                      "Splits each text FILE into records (a header line, such as one holding a\n"
                                      "date, and the lines after it), leaves out every record that holds a\n"
                                      "keyword, and writes the rest beside the input as NAMEJ.EXT. Keywords come\n"
                                      "from -k and from kelvane.ini in the current directory (one a line; lines\n"
                                      "starting with \"//\" are comments), and are matched in the encoding of\n"
                                      "FILE: UTF-8 when it begins with a byte order mark or its first 64 KiB\n"
                                      "hold bytes past ASCII and are all UTF-8, otherwise Shift-JIS (CP932).\n"
                                      "A UTF-16 file is refused.\n"
                                      "\n"
                                      "  -k KEYWORD     add KEYWORD as one line of the keyword box (repeatable)\n"
                                      "  -y             replace an existing output file without asking\n"
                                      "  -n             keep an existing output file\n"
                                      "      --encoding=auto|cp932|utf-8\n"
                                      "                 take FILE and kelvane.ini to be in this encoding\n"
                                      "                 (default auto: judged from each file's start)\n"
                                      "      --fold     match keywords on their NFKC_Casefold forms\n"
                                      "                 (full-width and half-width forms, A = a)\n"
                                      "      --kana     take katakana as hiragana\n"
                                      "      --regex    take a keyword /.../ as a PCRE2 pattern\n"
                                      "      --chain[=N]\n"
                                      "                 also leave out the replies (>>N) to a record left\n"
                                      "                 out, N levels deep (1 to 9; every level without N)\n"
                                      "      --removed=FILE\n"
                                      "                 write the records left out to FILE (one FILE only)\n"
                                      "  -v, --verbose  tell the records read and left out on standard error\n"
                                      "      --help     show this help and exit\n"
                                      "      --version  show the version and exit\n"
                                      "\n"
                                      "With neither -y nor -n, the question is asked on the terminal when\n"
                                      "standard input is one; otherwise the output file is kept.\n"
                                      "The options --fold, --kana, --regex and --chain add to the option lines\n"
                                      "of kelvane.ini (\"//kelvane: fold kana regex chain=N\").\n"
                                      "For each FILE, the status line that its run left is printed on standard\n"
                                      "output.\n"
                                      "\n"
                                      "Exit status: 0 every run ended with \"%s\",\n"
                                      "             1 a run did not, 2 the command line was wrong.\n",
                                      kStatusFinished);
  return text.c_str();
}

const char* VersionText() {
  // The program's own name: the version block's names and description are
  // kelvane.exe's, which Windows shows in the file's properties.
  static const std::string text = std::string("kelvane-cli ") + kVersionDotted + "\n";
  return text.c_str();
}

}  // namespace kelvane
