// The command line's stand-in for the dialog: it holds the status line's
// text and the keyword box's text, and answers the overwrite question from
// the options or on the terminal.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "filter/run_command.h"
#include "platform/message_box.h"

namespace kelvane {

class TerminalView : public RunView, public MessageBoxOwner {
 public:
  // keywordText is the box text in UTF-8. input and
  // prompt are where a question is read and asked; interactive tells whether
  // input is a terminal that a person answers.
  TerminalView(std::string keywordText, OverwriteAnswer answer, std::FILE* input, std::FILE* prompt, bool interactive);

  void SetStatusText(std::string_view sentence) override { m_status.assign(sentence); }
  std::string GetKeywordText() override { return m_keywordText; }
  // Told on the prompt stream (standard error), one line each.
  void Notice(const RunNotice& notice) override;
  int ShowMessageBox(std::string_view text, unsigned style) override;

  const std::string& status() const { return m_status; }

  // The file that the next questions ask about, shown before them as
  // "NAME: " when it is not empty (as the status lines name their FILE).
  void SetQuestionSubject(std::string name) { m_questionSubject = std::move(name); }

 private:
  bool AskOnTerminal(std::string_view question);

  std::string m_status;
  std::string m_questionSubject;
  std::string m_keywordText;
  OverwriteAnswer m_answer;
  std::FILE* m_input;
  std::FILE* m_prompt;
  bool m_interactive;
};

// The keyword box text for the given -k values: each converted from the
// locale's charset to UTF-8 (a byte that is no character of it as '?',
// except in UTF-8 itself, where the run replaces it), joined by CR LF as if
// typed one per line.
std::string KeywordBoxText(const std::vector<std::string>& keywords, const char* charset);

// The output's name for FILE as it was given ("logs/thread.txt" gives
// "logs/threadJ.txt"); empty when no output name can be made from it.
std::string OutputNameAsGiven(const std::string& file);

}  // namespace kelvane
