// The resources built into kelvane.exe against the headers they are
// generated from: the dialog template, the icon group, the version block and
// the manifest. The program file is read as data, as Explorer reads it.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/win32/dialog_font.h"
#include "filter/status_text.h"
#include "kelvane/version.h"
#include "platform/wide_string.h"
#include "res/dialog_template.h"

namespace kelvane {
namespace {

// The build gives the program's path as the host sees it; under Wine a host
// path is on drive Z:.
std::wstring ProgramPath() {
  // The test for a leading slash has to come before the loop, which leaves no forward slash to
  // find. "/build/kelvane.exe" first becomes "Z:/build/kelvane.exe", then "Z:\build\kelvane.exe";
  // a path that already starts with a drive just has its slashes turned.
  std::wstring path = Utf8ToWide(KELVANE_EXE_PATH);
  if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// Each test gets its own mapping of the program, loaded as data so that none of its code runs.
// Views returned by Resource point into that mapping and must not be used after TearDown.
class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_module =
        LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // A fatal failure here skips the test body, so no test looks for resources in a null module.
    // TearDown still runs, hence its null check.
    ASSERT_NE(m_module, nullptr) << WideToUtf8(ProgramPath());
  }
  void TearDown() override {
    if (m_module != nullptr) FreeLibrary(m_module);
  }

  // The bytes of a resource in the program's language, or none.
  std::string_view Resource(LPCWSTR type, int id) const {
    const HRSRC found = FindResourceExW(m_module, type, MAKEINTRESOURCEW(id), static_cast<WORD>(kResourceLanguage));
    if (found == nullptr) return {};
    const HGLOBAL loaded = LoadResource(m_module, found);
    // Nothing is copied and nothing needs freeing: LockResource gives a pointer into the mapped
    // module.
    return {static_cast<const char*>(LockResource(loaded)), SizeofResource(m_module, found)};
  }

  HMODULE m_module = nullptr;
};

// Reads the fields of an extended dialog template in order.
class TemplateReader {
 public:
  explicit TemplateReader(std::string_view bytes) : m_bytes(bytes) {}

  // Copies bytes rather than casting a pointer, since a field may lie at an unaligned offset. A
  // read that would pass the end gives zero but still advances, so a truncated template shows up
  // as failed comparisons, not as a read out of bounds.
  template <typename T>
  T Read() {
    T value{};
    if (m_at + sizeof(T) <= m_bytes.size()) std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
    m_at += sizeof(T);
    return value;
  }
  std::string ReadString() {
    std::wstring text;
    // The terminator is consumed too, which leaves the position at the next field. Past the end,
    // Read gives zero, and that ends the loop as a terminator would.
    for (wchar_t c = Read<wchar_t>(); c != 0 && m_at <= m_bytes.size(); c = Read<wchar_t>()) text += c;
    return WideToUtf8(text);
  }
  // A name or a number: 0xFFFF then the number, or a string.
  std::string ReadNameOrNumber() {
    const auto first = Read<WORD>();
    if (first == 0xFFFF) return "#" + std::to_string(Read<WORD>());
    // The word was the string's first character, so step back and read it again as text. For an
    // empty string that word is the terminator itself, and the result is "".
    m_at -= sizeof(WORD);
    return ReadString();
  }
  // Rounds the offset up to a multiple of four: 5 and 6 become 8, and 8 stays 8.
  void AlignToDword() { m_at = (m_at + 3) & ~std::size_t{3}; }

 private:
  std::string_view m_bytes;
  std::size_t m_at = 0;
};

// A predefined control class by its name, written either as the name or as
// the atom the dialog manager knows it by.
std::string PredefinedClass(std::string name) {
  // ReadNameOrNumber writes atoms in decimal, so 0x80 arrives here as "#128".
  if (name == "#128") return "BUTTON";
  if (name == "#129") return "EDIT";
  if (name == "#130") return "STATIC";
  // Class names are compared without regard to case, so "Button" must match "BUTTON". The cast to
  // unsigned char keeps a negative char out of toupper, where it would be undefined.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

struct ControlRow {
  int id;
  const char* windowClass;  // the predefined class
  std::string text;
  unsigned style;
  DialogRect rect;
};

// The template of bytes is the headers' one, with its font's face face.
void ExpectTheHeadersTemplate(std::string_view bytes, const std::string& face) {
  TemplateReader in(bytes);
  EXPECT_EQ(in.Read<WORD>(), 1);       // version
  EXPECT_EQ(in.Read<WORD>(), 0xFFFF);  // an extended template
  EXPECT_EQ(in.Read<DWORD>(), 0u);     // help id
  EXPECT_EQ(in.Read<DWORD>(), kDialogExStyle);
  EXPECT_EQ(in.Read<DWORD>(), kDialogStyle);
  const auto count = in.Read<WORD>();
  const DialogRect place{in.Read<short>(), in.Read<short>(), in.Read<short>(), in.Read<short>()};
  EXPECT_EQ(place.x, 0);
  EXPECT_EQ(place.y, 0);
  EXPECT_EQ(place.cx, kDialogWidthUnits);
  EXPECT_EQ(place.cy, kDialogHeightUnits);
  EXPECT_EQ(in.ReadNameOrNumber(), "");  // no menu
  EXPECT_EQ(in.ReadNameOrNumber(), "");  // the standard dialog class
  EXPECT_EQ(in.ReadString(), kDialogCaption);
  EXPECT_EQ(in.Read<WORD>(), kDialogFontPoints);
  EXPECT_EQ(in.Read<WORD>(), kDialogFontWeight);
  EXPECT_EQ(in.Read<BYTE>(), kDialogFontItalic);
  EXPECT_EQ(in.Read<BYTE>(), kDialogFontCharset);
  EXPECT_EQ(in.ReadString(), face);

  // In template order, which is the tab order.
  const ControlRow controls[] = {
      {IDC_STATUS, "STATIC", kStatusDropFile, kStatusStyle, kStatusRect},
      {IDC_KEYWORDS, "EDIT", "", kKeywordsStyle, kKeywordsRect},
      {IDC_RUN, "BUTTON", kRunButtonText, kRunStyle, kRunRect},
  };
  ASSERT_EQ(count, std::size(controls));
  for (const ControlRow& control : controls) {
    SCOPED_TRACE(control.id);
    in.AlignToDword();
    EXPECT_EQ(in.Read<DWORD>(), 0u);  // help id
    EXPECT_EQ(in.Read<DWORD>(), 0u);  // extended style
    EXPECT_EQ(in.Read<DWORD>(), control.style);
    const DialogRect rect{in.Read<short>(), in.Read<short>(), in.Read<short>(), in.Read<short>()};
    EXPECT_EQ(rect.x, control.rect.x);
    EXPECT_EQ(rect.y, control.rect.y);
    EXPECT_EQ(rect.cx, control.rect.cx);
    EXPECT_EQ(rect.cy, control.rect.cy);
    EXPECT_EQ(in.Read<DWORD>(), static_cast<DWORD>(control.id));
    EXPECT_EQ(PredefinedClass(in.ReadNameOrNumber()), control.windowClass);
    EXPECT_EQ(in.ReadNameOrNumber(), control.text);
    EXPECT_EQ(in.Read<WORD>(), 0);  // no creation data
  }
}

TEST_F(ResourceTest, DialogTemplateIsTheHeaders) {
  const std::string_view bytes = Resource(RT_DIALOG, IDD_RECORDFILTER_DIALOG);
  ASSERT_FALSE(bytes.empty());
  ExpectTheHeadersTemplate(bytes, kDialogFontFace);
}

std::span<const BYTE> AsBytes(std::string_view bytes) {
  return {reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()};
}

// The dialog is built from its template with the face chosen for it: only
// the face changes, whatever its length (which moves the controls to
// another DWORD boundary).
TEST_F(ResourceTest, TemplateWithAnotherFaceChangesOnlyTheFace) {
  const std::string_view bytes = Resource(RT_DIALOG, IDD_RECORDFILTER_DIALOG);
  ASSERT_FALSE(bytes.empty());
  for (const std::string& face :
       {std::string("IPAPMincho"), std::string("A"), std::string("AB"), std::string("ABC"),
        std::string(kDialogFontFace), std::string("\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D"),
        std::string(LF_FACESIZE - 1, 'x')}) {
    SCOPED_TRACE(face);
    const std::vector<BYTE> changed = TemplateWithFace(AsBytes(bytes), Utf8ToWide(face));
    ASSERT_FALSE(changed.empty());
    ExpectTheHeadersTemplate({reinterpret_cast<const char*>(changed.data()), changed.size()}, face);
  }
  const std::vector<BYTE> same = TemplateWithFace(AsBytes(bytes), Utf8ToWide(kDialogFontFace));
  EXPECT_TRUE(std::equal(same.begin(), same.end(), AsBytes(bytes).begin(), AsBytes(bytes).end()));
}

// Bytes that end before the face has ended, or that are no extended
// template with a font, give nothing to build from.
TEST_F(ResourceTest, TemplateWithFaceTakesOnlyAnExtendedTemplateWithAFont) {
  const std::string_view bytes = Resource(RT_DIALOG, IDD_RECORDFILTER_DIALOG);
  ASSERT_FALSE(bytes.empty());
  const std::wstring templateFace = Utf8ToWide(kDialogFontFace);
  const std::size_t faceStart = bytes.find(
      std::string_view(reinterpret_cast<const char*>(templateFace.c_str()), templateFace.size() * sizeof(wchar_t)));
  ASSERT_NE(faceStart, std::string_view::npos);
  const std::size_t faceEnd = faceStart + (templateFace.size() + 1) * sizeof(wchar_t);
  for (std::size_t size = 0; size < faceEnd; ++size) {
    EXPECT_TRUE(TemplateWithFace(AsBytes(bytes.substr(0, size)), L"IPAPMincho").empty()) << size;
  }
  EXPECT_FALSE(TemplateWithFace(AsBytes(bytes.substr(0, faceEnd)), L"IPAPMincho").empty());
  std::string classic(bytes);
  classic[0] = 0;  // version 0
  EXPECT_TRUE(TemplateWithFace(AsBytes(classic), L"IPAPMincho").empty());
  std::string fontless(bytes);
  DWORD style = 0;
  std::memcpy(&style, fontless.data() + 12, sizeof style);
  style &= ~static_cast<DWORD>(DS_SETFONT);
  std::memcpy(fontless.data() + 12, &style, sizeof style);
  EXPECT_TRUE(TemplateWithFace(AsBytes(fontless), L"IPAPMincho").empty());
}

#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(ResourceTest, IconGroupHoldsBothImages) {
  const std::string_view group = Resource(RT_GROUP_ICON, IDR_MAINFRAME);
  // A header of three words and two entries: 6 + 2 * 14 = 34 bytes, enough for both copies below.
  ASSERT_GE(group.size(), 6 + 2 * sizeof(IconGroupEntry));
  WORD header[3];
  std::memcpy(header, group.data(), sizeof header);
  EXPECT_EQ(header[1], 1);  // icons, not cursors
  ASSERT_EQ(header[2], 2);
  IconGroupEntry entries[2];
  std::memcpy(entries, group.data() + 6, sizeof entries);
  EXPECT_EQ(entries[0].width, 32);
  EXPECT_EQ(entries[0].height, 32);
  EXPECT_EQ(entries[1].width, 16);
  EXPECT_EQ(entries[1].height, 16);
  for (const IconGroupEntry& entry : entries) {
    SCOPED_TRACE(entry.width);
    EXPECT_EQ(entry.colours, 16);
    EXPECT_EQ(entry.bitCount, 4);
    // The group just describes its images; the pixels of each are a separate RT_ICON resource,
    // found by the entry's id.
    EXPECT_FALSE(Resource(RT_ICON, entry.id).empty());
  }
}

TEST_F(ResourceTest, VersionBlockIsTheHeaders) {
  const std::wstring path = ProgramPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  // The pointers that VerQueryValueW gives below point into this buffer, so it has to outlive
  // them.
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  unsigned parts[4] = {};
  ASSERT_EQ(std::sscanf(kVersionDotted, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]), 4);
  EXPECT_EQ(fixed->dwFileVersionMS, parts[0] << 16 | parts[1]);
  EXPECT_EQ(fixed->dwFileVersionLS, parts[2] << 16 | parts[3]);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileSubtype, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(
      VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  // Four bytes are one pair of words, so the block declares a single language and code page.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], kResourceLanguage);
  // 1200 is 0x04B0, the Unicode code page, and matches the last four digits of the string table's
  // key below.
  EXPECT_EQ(translation[1], 1200);

  const struct {
    const wchar_t* key;
    const char* value;
  } strings[] = {
      {L"FileVersion", KELVANE_FILE_VERSION},   {L"ProductVersion", KELVANE_PRODUCT_VERSION},
      {L"InternalName", KELVANE_INTERNAL_NAME}, {L"OriginalFilename", KELVANE_ORIGINAL_FILENAME},
      {L"ProductName", KELVANE_PRODUCT_NAME},   {L"FileDescription", KELVANE_FILE_DESCRIPTION},
      {L"CompanyName", KELVANE_COMPANY_NAME},   {L"LegalTrademarks", KELVANE_LEGAL_TRADEMARKS},
  };
  for (const auto& row : strings) {
    SCOPED_TRACE(WideToUtf8(row.key));
    wchar_t* value = nullptr;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + row.key;
    ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
    // For a string the length counts characters with the terminator, so "1.0" comes as 4 and is
    // cut to 3. A length of zero stays zero instead of wrapping round to a huge unsigned value.
    EXPECT_EQ(WideToUtf8(std::wstring_view(value, length > 0 ? length - 1 : 0)), row.value);
  }
}

TEST_F(ResourceTest, ManifestAsksForUtf8CommonControlsAndPerMonitorDpi) {
  const std::string manifest(Resource(RT_MANIFEST, 1));
  ASSERT_FALSE(manifest.empty());
  for (const char* part : {
           ">UTF-8</activeCodePage>",
           ">PerMonitorV2</dpiAwareness>",
           ">true/pm</dpiAware>",
           "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
       }) {
    // The match is on exact text, so a change of spacing or attribute order in the manifest fails
    // here even if its meaning is the same.
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace kelvane
