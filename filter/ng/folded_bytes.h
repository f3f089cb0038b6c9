// The folded form of CP932 text written in CP932's own bytes, for a quick
// test that a row may occur in whole lines before each of their pieces is
// folded exactly (filter/ng/text_form.h).
//
// The form replaces each character of the text by the bytes E(f) of each
// character f of its folded form (TextForm's form, kana included): f's own
// CP932 bytes where CP932 holds f (one encoding chosen for each character
// where CP932 has several), else 0xFD and f's UTF-8 bytes, which begins no
// CP932 character. A byte that begins no character is kept as it is. A row
// in TextForm's form is written the same way, character by character.
//
// Why a row that occurs in some piece's folded form occurs in the form of
// the lines that hold the piece: the form of a text is the concatenation of
// E over its folded characters, so an occurrence on characters is one of
// bytes. The form of lines is that of each of their pieces one after the
// other, because the pieces' folded forms join the same way. A line end is
// a character of its own that folding keeps and that composes with nothing
// before it, so no folding crosses it and no pair of CP932 bytes spans it;
// a line longer than a piece is written piece by piece. Inside a piece,
// TextForm folds a character alone unless a character after it joins it
// (folds to something that begins with a combining mark: the half-width
// voiced marks, which make ｶﾞ one ガ); such a character and the ones that
// join it are written as TextForm folds them together. Every other
// character's folded form begins with a character that composes with
// nothing before it and sorts before no mark, so folding never reaches
// back across it.
//
// The form of characters that keep is their own bytes, so long runs of
// them are copied as they are, and runs of characters that change in place
// (ASCII capitals, katakana under kana, Greek capitals) are changed in
// vectors; at AVX-512 with VBMI2 so are characters whose form is another
// length but theirs alone (full-width signs that fold to one byte,
// half-width kana that fold to a pair), packed. Where no row's form occurs in the form, no row occurs in any
// piece; a hit elsewhere (across characters, across pieces) is a false
// alarm that the exact test clears.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filter/ng/text_form.h"
#include "platform/simd_level.h"

namespace kelvane {

namespace folded {
struct Plan;  // filter/ng/folded_bytes_plan.h
// What a kernel finds in the vector at in (a character's start): the
// characters it cannot write (the places to stop at), and the trails of
// pairs as it reads them; it writes the form of the others in place.
struct Block {
  uint64_t stops;
  uint64_t trails;
};
using BlockKernel = Block (*)(const Plan& plan, const unsigned char* in, char* out, char* form);
// The same from a kernel that writes forms of other lengths too: each byte
// of the vector has two places in its form, of which those in firsts and
// seconds are written, packed, in the order of the places.
struct Compacted {
  uint64_t stops;
  uint64_t trails;
  uint64_t firsts;
  uint64_t seconds;
  // Where the form of the byte at position begins in the packed form.
  std::size_t Offset(std::size_t position) const {
    const uint64_t before = position >= 64 ? ~uint64_t{0} : (uint64_t{1} << position) - 1;
    return static_cast<std::size_t>(std::popcount(firsts & before)) +
           static_cast<std::size_t>(std::popcount(seconds & before));
  }
};
using CompactKernel = Compacted (*)(const Plan& plan, const unsigned char* in, char* out, char* form);
struct Kernel {
  BlockKernel run;
  CompactKernel compact;
  std::size_t width;
};

// Whether the kernel that writes forms of other lengths in vectors (AVX-512
// with VBMI2) runs where the level is AVX-512 and the processor has VBMI2;
// without it the AVX-512 kernel of forms in place runs alone.
enum class Vbmi2 : bool { kNone, kWherePresent };
}  // namespace folded

class FoldedBytes {
 public:
  // For CP932 logs; the runs are changed with the kernels of level.
  FoldedBytes(bool fold, bool kana, SimdLevel level, folded::Vbmi2 vbmi2 = folded::Vbmi2::kWherePresent);
  ~FoldedBytes();
  FoldedBytes(const FoldedBytes&) = delete;
  FoldedBytes& operator=(const FoldedBytes&) = delete;

  // The form of a text in TextForm's form (UTF-8, each byte that begins no
  // character as kNoCharacterByte), such as a folded row.
  std::string OfFolded(std::string_view utf8) const;

  // The form of whole lines (or one piece), valid until the next call.
  std::string_view Of(const char* bytes, std::size_t length);

  // The kernel that writes the runs: "none", "avx2", "avx512" or
  // "avx512vbmi2".
  const char* KernelName() const;

 private:
  // Writes the form of the piece or lines [begin, end) after m_used bytes
  // of m_out.
  void AppendForm(const char* begin, const char* end);
  // The same with a kernel that writes forms of other lengths: the bytes
  // taken go to in and out.
  void AppendCompacted(const unsigned char*& in, std::size_t left, char*& out);
  // Where the kernel reads the vector at in, of left bytes to go: in
  // itself, or a copy of the last bytes.
  const unsigned char* KernelInput(const unsigned char* in, std::size_t left);
  // The first stop of a kernel's vector from at on, width where there is
  // none before it.
  static std::size_t NextStop(uint64_t stops, uint64_t trails, std::size_t at, std::size_t width);
  // The bytes of the kernel's vector at from whose forms a run writes, of
  // left to go.
  std::size_t Width(const unsigned char* from, std::size_t left, uint64_t trails) const;
  // One character at in, with the ones that join it, written at out: the
  // bytes taken.
  std::size_t Step(const unsigned char* in, std::size_t left, char*& out);
  // Room for bytes more after out (and the slack), which may move.
  void Reserve(char*& out, std::size_t bytes) {
    if (static_cast<std::size_t>(out - m_out.data()) + bytes + kSlack > m_out.size()) Grow(out, bytes);
  }
  void Grow(char*& out, std::size_t bytes);
  // The form of a character (the unit head, headLength bytes) with the
  // ones that join it, length bytes in all, folded together.
  std::string_view Cluster(const unsigned char* in, std::size_t length, std::size_t head, std::size_t headLength);

  TextForm m_form;
  std::unique_ptr<folded::Plan> m_plan;
  folded::Kernel m_kernel;
  // Sized for the longest form so far, and reused: at least the slack
  // past the form written and the bytes still to go, each of which a run
  // writes as one byte.
  std::string m_out;
  std::size_t m_used = 0;
  std::string m_cluster;
  // A unit's form is read and written as 16 bytes, and a run from a
  // kernel's vector as 64 (128 where it writes forms of other lengths).
  static constexpr std::size_t kSlack = 128;
  // The last bytes of a text, for a kernel that reads a vector's width,
  // and the form a kernel writes, read 128 bytes from where a run begins.
  unsigned char m_tail[128] = {};
  alignas(64) char m_block[256] = {};
};

}  // namespace kelvane
