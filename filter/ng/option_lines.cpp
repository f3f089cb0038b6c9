#include "filter/ng/option_lines.h"

#include "filter/ng/characters.h"

namespace kelvane {

void OptionLines::Read(std::string_view piece) {
  std::string badWord;
  if (ReadOptionLine(piece, m_options, badWord) == OptionLineResult::kUnknownWord) {
    if (piece.ends_with('\n')) piece.remove_suffix(1);
    m_problem = {KeywordProblem::Kind::kUnknownOptionWord, DecodeToUtf8(m_encoding, piece),
                 DecodeToUtf8(m_encoding, badWord)};
  }
}

void OptionLines::Take(std::string_view piece) {
  if (m_problem.kind != KeywordProblem::Kind::kNone) return;
  if (!m_full.empty()) {
    const std::string full = std::move(m_full);
    m_full.clear();
    if (piece != "\n") {
      m_problem = {KeywordProblem::Kind::kOptionLineTooLong, DecodeToUtf8(m_encoding, full), {}};
      return;
    }
    Read(full);
    return;
  }
  if (!piece.starts_with(kOptionLinePrefix)) return;
  // A piece without its line feed is followed by more of its line, unless
  // the file ends there or the line feed comes alone (a line of 99 bytes).
  if (!piece.ends_with('\n')) {
    m_full.assign(piece);
    return;
  }
  Read(piece);
}

void OptionLines::Finish() {
  if (m_problem.kind != KeywordProblem::Kind::kNone || m_full.empty()) return;
  const std::string full = std::move(m_full);
  m_full.clear();
  Read(full);
}

}  // namespace kelvane
