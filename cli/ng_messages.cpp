/*
 * Turns a KeywordProblem into its one-line text: the kind picks the message, and row, then detail
 * where the message has a second "%s", fill it in that order.
 */
#include "cli/ng_messages.h"

namespace kelvane {

std::string KeywordProblemText(const KeywordProblem& problem) {
  switch (problem.kind) {
    case KeywordProblem::Kind::kUnknownOptionWord:
      return TrFormat(kUnknownOptionWordText, {problem.row, problem.detail});
    case KeywordProblem::Kind::kOptionLineTooLong:
      return TrFormat(kOptionLineTooLongText, {problem.row});
    case KeywordProblem::Kind::kPatternNotClosed:
      return TrFormat(kPatternNotClosedText, {problem.row});
    case KeywordProblem::Kind::kPatternNotCompiled:
      return TrFormat(kPatternNotCompiledText, {problem.row, problem.detail});
    // No problem gives an empty string.
    case KeywordProblem::Kind::kNone:
      break;
  }
  return {};
}

}  // namespace kelvane
