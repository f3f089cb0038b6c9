#include "cli/terminal_view.h"

#include <string>

#include "cli/messages.h"
#include "filter/output_path.h"
#include "platform/ansi_codepage.h"
#include "platform/terminal.h"

namespace kelvane {
namespace {

// The answers that mean yes, in any case of their ASCII letters.
bool IsYes(const std::string& answer) {
  std::string lower = answer;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower == "y" || lower == "yes";
}

}  // namespace

TerminalView::TerminalView(std::string keywordText, OverwriteAnswer answer, std::FILE* input, std::FILE* prompt,
                           bool interactive)
    : m_keywordText(std::move(keywordText)),
      m_answer(answer),
      m_input(input),
      m_prompt(prompt),
      m_interactive(interactive) {}

void TerminalView::Notice(const RunNotice& notice) {
  WriteToTerminal(m_prompt, "kelvane-cli: " + NoticeText(notice) + "\n");
}

int TerminalView::ShowMessageBox(std::string_view text, unsigned style) {
  if (!IsYesNoBox(style)) {
    WriteToTerminal(m_prompt, std::string(text) + "\n");
    return IDOK;
  }
  switch (m_answer) {
    case OverwriteAnswer::kYes:
      return IDYES;
    case OverwriteAnswer::kNo:
      return IDNO;
    case OverwriteAnswer::kAsk:
      return m_interactive && AskOnTerminal(text) ? IDYES : IDNO;
  }
  return IDNO;
}

bool TerminalView::AskOnTerminal(std::string_view question) {
  const std::string subject = m_questionSubject.empty() ? std::string() : m_questionSubject + ": ";
  WriteToTerminal(m_prompt, subject + std::string(question) + " (y/n)");
  std::fflush(m_prompt);
  // The whole line is read, whatever it holds, so that no part of it can
  // answer the next question; only its first bytes are kept, which is enough
  // to tell a long answer (or one with a NUL in it) from "y" and "yes".
  constexpr std::size_t kKept = 63;
  std::string answer;
  bool anything = false;
  for (int c; (c = std::fgetc(m_input)) != EOF;) {
    anything = true;
    if (c == '\n') break;
    if (answer.size() < kKept) answer += static_cast<char>(c);
  }
  if (!anything) {
    WriteToTerminal(m_prompt, "\n");
    return false;
  }
  while (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return IsYes(answer);
}

std::string KeywordBoxText(const std::vector<std::string>& keywords, const char* charset) {
  std::string text;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += ToUtf8(keywords[i], charset);
  }
  return text;
}

std::string OutputNameAsGiven(const std::string& file) {
  char output[kOutputPathSize]{};
  return MakeOutputPath(file.c_str(), output) ? std::string(output) : std::string();
}

}  // namespace kelvane
