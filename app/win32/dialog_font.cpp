#include "app/win32/dialog_font.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/core/dialog_units.h"
#include "filter/status_text.h"
#include "platform/wide_string.h"
#include "res/dialog_template.h"

namespace kelvane {
namespace {

// A device context of the screen, which the dialog manager measures its
// font on too.
class ScreenDc {
 public:
  ScreenDc() : m_dc(GetDC(nullptr)) {}
  ~ScreenDc() {
    if (m_dc != nullptr) ReleaseDC(nullptr, m_dc);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return m_dc; }

 private:
  HDC m_dc;
};

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool HasFace(HDC dc, const std::wstring& face) {
  LOGFONTW font{};
  font.lfCharSet = DEFAULT_CHARSET;
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  EnumFontFamiliesExW(dc, &font, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

bool IsSerifName(const std::wstring& face) {
  return face.find(L"Mincho") != std::wstring::npos || face.find(L"明朝") != std::wstring::npos ||
         face.find(L"Serif") != std::wstring::npos;
}

struct JapaneseFace {
  std::wstring name;
  int rank;  // serif first, proportional first within each
};

int CALLBACK NoteJapaneseFace(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD, LPARAM list) {
  auto& faces = *reinterpret_cast<std::vector<JapaneseFace>*>(list);
  const std::wstring name = font->lfFaceName;
  // A face of vertical writing.
  if (name.empty() || name.front() == L'@') return 1;
  if (std::any_of(faces.begin(), faces.end(), [&](const JapaneseFace& f) { return f.name == name; })) return 1;
  const bool serif = (font->lfPitchAndFamily & 0xF0) == FF_ROMAN || IsSerifName(name);
  // The bit is set for a face of variable pitch.
  const bool fixedPitch = (metrics->tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
  faces.push_back({name, (serif ? 0 : 2) + (fixedPitch ? 1 : 0)});
  return 1;
}

// The font the dialog manager makes for a template that names face.
HFONT MakeDialogFont(HDC dc, const std::wstring& face) {
  return CreateFontW(-MulDiv(kDialogFontPoints, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, kDialogFontWeight,
                     kDialogFontItalic, FALSE, FALSE, kDialogFontCharset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     PROOF_QUALITY, FF_DONTCARE, face.c_str());
}

// Reads a template's fields in order; every read past the end fails it.
class TemplateCursor {
 public:
  explicit TemplateCursor(std::span<const BYTE> bytes) : m_bytes(bytes) {}

  bool Skip(std::size_t count) {
    if (m_offset + count > m_bytes.size()) return m_ok = false;
    m_offset += count;
    return true;
  }
  WORD Word() {
    WORD value = 0;
    if (m_offset + sizeof value > m_bytes.size()) {
      m_ok = false;
      return 0;
    }
    std::memcpy(&value, m_bytes.data() + m_offset, sizeof value);
    m_offset += sizeof value;
    return value;
  }
  DWORD Dword() {
    const DWORD low = Word();
    return low | static_cast<DWORD>(Word()) << 16;
  }
  // A NUL-terminated UTF-16 string.
  void SkipString() {
    while (m_ok && Word() != 0) {
    }
  }
  // A name or a number: none (0), a number (0xFFFF and a word) or a string.
  void SkipNameOrNumber() {
    const WORD first = Word();
    if (first == 0xFFFF) {
      Word();
    } else if (first != 0) {
      SkipString();
    }
  }
  std::size_t Offset() const { return m_offset; }
  bool Ok() const { return m_ok; }

 private:
  std::span<const BYTE> m_bytes;
  std::size_t m_offset = 0;
  bool m_ok = true;
};

std::size_t AlignedToDword(std::size_t offset) { return (offset + 3) & ~static_cast<std::size_t>(3); }

}  // namespace

std::vector<std::wstring> DialogFaceCandidates() {
  const ScreenDc dc;
  std::vector<std::wstring> candidates;
  for (const char* face : {kDialogFontFace, "MS PMincho", kFallbackFontFace}) {
    const std::wstring name = Utf8ToWide(face);
    if (HasFace(dc.get(), name)) candidates.push_back(name);
  }
  std::vector<JapaneseFace> japanese;
  LOGFONTW all{};
  all.lfCharSet = SHIFTJIS_CHARSET;
  EnumFontFamiliesExW(dc.get(), &all, NoteJapaneseFace, reinterpret_cast<LPARAM>(&japanese), 0);
  std::stable_sort(japanese.begin(), japanese.end(),
                   [](const JapaneseFace& a, const JapaneseFace& b) { return a.rank < b.rank; });
  for (const JapaneseFace& face : japanese) {
    if (std::find(candidates.begin(), candidates.end(), face.name) == candidates.end()) candidates.push_back(face.name);
  }
  return candidates;
}

bool StatusSentencesShowWhole(const std::wstring& face) {
  const ScreenDc dc;
  const HFONT font = MakeDialogFont(dc.get(), face);
  if (font == nullptr) return false;
  const HGDIOBJ previous = SelectObject(dc.get(), font);
  // The dialog manager's average width: that of the 52 letters.
  const wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE letters{};
  TEXTMETRICW metrics{};
  bool whole = GetTextExtentPoint32W(dc.get(), alphabet, static_cast<int>(std::size(alphabet) - 1), &letters) &&
               GetTextMetricsW(dc.get(), &metrics);
  if (whole) {
    const PixelRect status = MapDialogRect(kStatusRect, BaseUnitsFromFont(letters.cx, metrics.tmHeight));
    for (const char* sentence : kStatusSentences) {
      // An SS_LEFT static draws its text with these flags.
      const std::wstring text = Utf8ToWide(sentence);
      RECT needed{0, 0, status.width, 0};
      DrawTextW(dc.get(), text.c_str(), -1, &needed, DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_CALCRECT);
      if (needed.bottom > status.height || needed.right > status.width) whole = false;
    }
  }
  SelectObject(dc.get(), previous);
  DeleteObject(font);
  return whole;
}

std::wstring ChooseDialogFace() {
  for (const std::wstring& face : DialogFaceCandidates()) {
    if (StatusSentencesShowWhole(face)) return face;
  }
  return Utf8ToWide(kDialogFontFace);
}

std::vector<BYTE> TemplateWithFace(std::span<const BYTE> bytes, const std::wstring& face) {
  TemplateCursor in(bytes);
  const WORD version = in.Word();
  const WORD signature = in.Word();
  in.Dword();  // help id
  in.Dword();  // extended style
  const DWORD style = in.Dword();
  in.Skip(2 + 4 * 2);     // the number of controls, the position and size
  in.SkipNameOrNumber();  // menu
  in.SkipNameOrNumber();  // window class
  in.SkipString();        // caption
  if (!in.Ok() || version != 1 || signature != 0xFFFF || (style & DS_SETFONT) == 0) return {};
  in.Skip(2 + 2 + 1 + 1);  // size, weight, italic, character set
  const std::size_t faceStart = in.Offset();
  in.SkipString();
  if (!in.Ok()) return {};
  const std::size_t controls = std::min(AlignedToDword(in.Offset()), bytes.size());

  std::vector<BYTE> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(faceStart));
  const auto* faceBytes = reinterpret_cast<const BYTE*>(face.c_str());
  out.insert(out.end(), faceBytes, faceBytes + (face.size() + 1) * sizeof(wchar_t));
  // The controls begin on a DWORD boundary, as each of them does.
  out.resize(AlignedToDword(out.size()), 0);
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(controls), bytes.end());
  return out;
}

}  // namespace kelvane
