// Why kelvane.ini cannot be read with the filtering options: the run ends
// as if the keyword file could not be opened, and tells its view why.
#pragma once

#include <string>

namespace kelvane {

// The keyword file's (or the box's) problem: its kind, and the words the
// front end needs to name it.
struct KeywordProblem {
  enum class Kind {
    kNone,
    kUnknownOptionWord,   // an option line's word names no option
    kOptionLineTooLong,   // an option line longer than one piece
    kPatternNotClosed,    // regex: a row begins with '/' but lost its closing one
    kPatternNotCompiled,  // regex: PCRE2 refused the pattern
  };
  Kind kind = Kind::kNone;
  std::string row;     // the line or row, in UTF-8 (its bytes decoded)
  std::string detail;  // the unknown word, or PCRE2's reason
};

}  // namespace kelvane
