// kelvane-cli's lines about the filtering options: why kelvane.ini could
// not be read with them, a pattern that hit its limits, and the line -v
// prints after each FILE. In the locale's language, as cli/messages.h.
#pragma once

#include <string>

#include "cli/messages.h"
#include "filter/ng/ng_matcher.h"
#include "filter/ng/ng_pass.h"

namespace kelvane {

// Each "%s" in turn: the line or row, then the word or PCRE2's reason.
inline constexpr const char* kUnknownOptionWordText =
    TrNoop("kelvane.ini: the option line \"%s\" has an unknown word: %s");
inline constexpr const char* kOptionLineTooLongText =
    TrNoop("kelvane.ini: the option line \"%s\" is longer than 99 bytes");
inline constexpr const char* kPatternNotClosedText =
    TrNoop("the keyword \"%s\" begins with / but has lost its closing /");
inline constexpr const char* kPatternNotCompiledText = TrNoop("the pattern %s does not compile: %s");
// The pattern, the input's full path, the input's line number.
inline constexpr const char* kPatternLimitText =
    TrNoop("the pattern %s reached the limits of a match in %s at line %s");
// FILE, records read, left out by keyword, left out by anchor, the output.
inline constexpr const char* kVerboseText =
    TrNoop("%s: %s records read, %s left out by keyword, %s by anchor; written to %s");

// Why the keyword file was unreadable, as one line.
std::string KeywordProblemText(const KeywordProblem& problem);

}  // namespace kelvane
