// The form in which rows and text meet when an option matches on
// characters: the decoded text as UTF-8, folded to NFKC_Casefold (utf8proc)
// with fold, its katakana U+30A1 to U+30F6 taken 0x60 down to hiragana with
// kana (after folding), and each byte that begins no character written as
// kNoCharacterByte, across which no character is folded and nothing matches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"

namespace kelvane {

class TextForm {
 public:
  TextForm(TextEncoding encoding, bool fold, bool kana);

  // The form of bytes, valid until the next call. Text that the options
  // leave as it is (UTF-8 that folding does not change, say) is given
  // back as bytes itself, without a copy.
  std::string_view Of(std::string_view bytes);

 private:
  // Appends the form of the characters of m_cluster, folded together.
  void FoldCluster();
  // The form of CP932 text through m_cp932Forms, or false where a
  // character needs folding with its neighbours.
  bool QuickCp932Form(std::string_view bytes);
  std::string_view GeneralForm(std::string_view bytes);
  void Append(int32_t character);

  TextEncoding m_encoding;
  bool m_fold;
  bool m_kana;
  std::string m_out;
  // Characters that folding may change, with the one before them when
  // folding keeps that one (it may compose with them), folded as one.
  std::vector<int32_t> m_cluster;
  std::string m_utf8;
  std::vector<int32_t> m_folded;
  // For CP932: the form of each single byte (256) and of
  // each pair (60 leads by 189 trails), as up to three UTF-8 bytes and their
  // count in the top byte; kNeedsNeighbours where folding needs them.
  std::vector<uint32_t> m_cp932Forms;
};

// Whether folding leaves the character as it is, also beside any other
// character that folding leaves as it is.
bool FoldKeeps(int32_t character);

// Whether folding may join the character to the one before it: its folded
// form is empty, or begins with a combining mark or with the second of a
// composition (the half-width voiced marks). Every other character's
// folded form begins where nothing folded before it can reach.
bool FoldJoinsBefore(int32_t character);

}  // namespace kelvane
