#include "cli/ng_messages.h"

namespace kelvane {

std::string TrFormatEach(const char* msgid, std::initializer_list<std::string> args) {
  std::string text = Tr(msgid);
  std::size_t from = 0;
  for (const std::string& arg : args) {
    const std::size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, arg);
    from = at + arg.size();
  }
  return text;
}

std::string KeywordProblemText(const KeywordProblem& problem) {
  switch (problem.kind) {
    case KeywordProblem::Kind::kUnknownOptionWord:
      return TrFormatEach(kUnknownOptionWordText, {problem.row, problem.detail});
    case KeywordProblem::Kind::kOptionLineTooLong:
      return TrFormatEach(kOptionLineTooLongText, {problem.row});
    case KeywordProblem::Kind::kPatternNotClosed:
      return TrFormatEach(kPatternNotClosedText, {problem.row});
    case KeywordProblem::Kind::kPatternNotCompiled:
      return TrFormatEach(kPatternNotCompiledText, {problem.row, problem.detail});
    case KeywordProblem::Kind::kNone:
      break;
  }
  return {};
}

}  // namespace kelvane
