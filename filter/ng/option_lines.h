// The option lines of one keyword file, read as its pieces go by (see
// FileRowRules::observe): their options add up, and the first problem found
// (an unknown word, or an option line longer than one piece) makes the
// file unreadable.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "filter/keyword_table.h"
#include "filter/ng/ng_matcher.h"
#include "filter/ng/ng_options.h"
#include "platform/text_encoding.h"

namespace kelvane {

class OptionLines {
 public:
  explicit OptionLines(TextEncoding fileEncoding) : m_encoding(fileEncoding) {}

  // Takes the next piece of the file, up to its first NUL.
  void Take(std::string_view piece);
  // After the file's last piece.
  void Finish();

  std::function<void(std::string_view piece)> Observer() {
    return [this](std::string_view piece) { Take(piece); };
  }
  const NgOptions& options() const { return m_options; }
  const KeywordProblem& problem() const { return m_problem; }

 private:
  void Read(std::string_view piece);

  TextEncoding m_encoding;
  NgOptions m_options;
  KeywordProblem m_problem;
  // An option line's piece without its line feed: the line fits only if
  // its line feed comes next, as a piece of its own, or the file ends.
  std::string m_full;
};

}  // namespace kelvane
