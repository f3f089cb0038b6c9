/*
 * Finds the words of the program's messages and fills in their arguments. Tr uses the English text
 * itself as the key, through gettext or in a catalog built into the program, and falls back to
 * that English where no translation is found. TrFormat puts arguments into what Tr returns;
 * FileFailureText and NoticeText pick the message and arguments that fit a failure or a notice.
 * InitMessageCatalog has to run before them, since it sets the language or the catalog's folder
 * that Tr's lookups depend on.
 */
#include "cli/messages.h"

#include "cli/ng_messages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "filter/limits.h"
#include "platform/ansi_codepage.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/user_language.h"

#ifdef KELVANE_HAVE_GETTEXT
#include <libintl.h>
#endif

namespace kelvane {

#ifdef KELVANE_EMBEDDED_CATALOG
// po/ja.po compiled, built in by po/embed_catalog.cmake.
extern const char kJapaneseCatalog[];
// Passed along with the bytes because a compiled catalog holds NULs throughout, so strlen could
// not find its end.
extern const std::size_t kJapaneseCatalogSize;
#endif

namespace {

// Binding and lookup must use the same domain; gettext also derives the catalog's file name from
// it, kelvane-cli.mo.
constexpr char kDomain[] = "kelvane-cli";

#ifdef KELVANE_EMBEDDED_CATALOG
// Whether Tr gives the built-in Japanese catalog's messages; set once at
// start-up.
bool g_japanese = false;
#endif

// A little-endian 32-bit number of a catalog, as msgfmt writes it.
uint32_t Word32(const char* catalog, std::size_t at) {
  uint32_t value = 0;
  // Going from the highest byte down makes the result independent of the machine's byte order and
  // of alignment: DE 12 04 95 gives 0x950412DE. Nothing is bounds-checked here, so callers check
  // the offset first.
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(catalog[at + static_cast<std::size_t>(i)]);
  return value;
}

}  // namespace

// Walks the table of originals and takes the translation at the same index. The result points into
// catalog and stays valid only as long as those bytes do.
const char* FindInCatalog(const char* catalog, std::size_t size, const char* msgid) {
  constexpr uint32_t kMagic = 0x950412de;
  // The header is seven 32-bit words, 28 bytes; testing size first keeps Word32 from reading past
  // a shorter buffer.
  if (size < 28 || Word32(catalog, 0) != kMagic) return nullptr;
  const uint32_t count = Word32(catalog, 8);
  const uint32_t originals = Word32(catalog, 12);
  const uint32_t translations = Word32(catalog, 16);
  // An entry takes 8 bytes, a length and an offset. Dividing the room left avoids the overflow
  // that multiplying count could cause: with size 100 and originals 28, at most (100 - 28) / 8 = 9
  // entries pass. The offsets are tested first because size - originals would wrap around if
  // originals were larger.
  if (originals > size || translations > size || count > (size - originals) / 8 || count > (size - translations) / 8) {
    return nullptr;
  }
  const std::size_t wanted = std::strlen(msgid);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t length = Word32(catalog, originals + 8 * i);
    const uint32_t at = Word32(catalog, originals + 8 * i + 4);
    // The stored length leaves out the closing NUL, so >= demands one byte more than the string
    // itself. An entry that does not fit is passed over and the search goes on.
    if (length != wanted || at > size || length >= size - at) continue;
    if (std::memcmp(catalog + at, msgid, length) != 0) continue;
    const uint32_t toLength = Word32(catalog, translations + 8 * i);
    const uint32_t to = Word32(catalog, translations + 8 * i + 4);
    // Callers get a bare C string, so its NUL must lie inside the catalog; otherwise the message
    // counts as untranslated.
    if (to > size || toLength >= size - to || catalog[to + toLength] != '\0') return nullptr;
    return catalog + to;
  }
  return nullptr;
}

void InitMessageCatalog() {
#ifdef KELVANE_EMBEDDED_CATALOG
  // LANGUAGE first, as gettext takes it elsewhere, then the UI language.
  const char* uiLanguage = UserMessageLanguage() == MessageLanguage::kJapanese ? "ja" : "en";
  g_japanese = MessageLanguageOf(uiLanguage, std::getenv("LANGUAGE")) == MessageLanguage::kJapanese;
#endif
#ifdef KELVANE_HAVE_GETTEXT
  // Found from the program itself, so that any install prefix, and a tree
  // unpacked anywhere, finds its own catalog.
  std::string dir = ProgramFilePath();
  const std::size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return;
  // Keeps the slash, so /opt/k/bin/kelvane-cli leads to /opt/k/bin/../share/locale.
  dir.erase(slash + 1);
  ::bindtextdomain(kDomain, (dir + "../share/locale").c_str());
#endif
}

const char* Tr(const char* msgid) {
#if defined(KELVANE_HAVE_GETTEXT)
  // dgettext returns msgid itself when it finds no translation, so the result is never null for a
  // real msgid.
  return ::dgettext(kDomain, msgid);
#elif defined(KELVANE_EMBEDDED_CATALOG)
  const char* translated = g_japanese ? FindInCatalog(kJapaneseCatalog, kJapaneseCatalogSize, msgid) : nullptr;
  return translated != nullptr ? translated : msgid;
#else
  return msgid;
#endif
}

std::string TrFormat(const char* msgid, const std::string& arg) {
  std::string text = Tr(msgid);
  const std::size_t at = text.find("%s");
  // Replaces the first "%s" alone and does not search arg, so a file name that contains "%s" stays
  // as it is.
  if (at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

// Builds the result in one pass over the translated text, so placeholders inside an argument are
// never expanded. A placeholder without a matching argument vanishes, and a percent sign that
// starts neither form is copied.
std::string TrFormat(const char* msgid, std::initializer_list<std::string> args) {
  const std::string text = Tr(msgid);
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      if (next < args.size()) out += *(args.begin() + next);
      ++next;
      ++i;
      continue;
    }
    // Numbered placeholders leave next alone: "%2$s" gives args[1] wherever it stands. N is a
    // single digit, so nine arguments are the most this form can reach.
    if (text[i] == '%' && i + 3 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '$' &&
        text[i + 3] == 's') {
      const auto n = static_cast<std::size_t>(text[i + 1] - '1');
      if (n < args.size()) out += *(args.begin() + n);
      // Three here and one from the loop skip the four characters of "%N$s".
      i += 3;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string FileFailureText(const CFileException& e) {
  // The system's reason becomes part of the sentence unless the disk really was full. A diskFull
  // cause with some other error number is therefore reported as a failed write, and each other
  // cause as a failed read.
  if (e.m_lOsError != 0 && !(e.m_cause == CFileException::diskFull && IsFullDiskError(e.m_lOsError))) {
    // The error number is the system's own (GetLastError on Windows), and
    // so is its description.
    return TrFormat(e.m_cause == CFileException::diskFull ? kFileFailureWrite : kFileFailureRead,
                    {e.m_strFileName, DescribeOsError(e.m_lOsError)});
  }
  std::string text =
      TrFormat(e.m_cause == CFileException::diskFull ? kFileFailureDiskFull : kFileFailureGeneric, e.m_strFileName);
  // A number that is not zero gets this far only for a full disk; the generic message never has a
  // reason in parentheses.
  if (e.m_lOsError != 0) text += " (" + DescribeOsError(e.m_lOsError) + ")";
  return text;
}

namespace {

// The user's text in quotes as it can be shown on one line: a CR or LF as
// \r or \n, another control byte or a byte that is no UTF-8 character as
// \xNN.
std::string Shown(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const TypedCharacter& c : SplitTypedText(text)) {
    // text is shortened in step with the split characters, so text[0] is the first byte of c.
    const auto b = static_cast<unsigned char>(text[0]);
    if (b == '\r') {
      out += "\\r";
    } else if (b == '\n') {
      out += "\\n";
    } else if (!c.valid || b < 0x20 || b == 0x7F) {
      // Two digits always, the high half first: 0x1B becomes \x1B.
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out.append(text.substr(0, c.length));
    }
    text.remove_prefix(c.length);
  }
  return out + "\"";
}

// Why an open was refused, in kelvane's words where they are its own, or
// the system's; empty when nothing was told.
std::string RefusalText(const OpenRefusal& refusal) {
  switch (refusal.kind) {
    case OpenRefusal::kUntold:
      return {};
    case OpenRefusal::kMissing:
      return Tr("there is no such file");
    case OpenRefusal::kFolder:
      return Tr("it is a folder");
    case OpenRefusal::kNotRegular:
      return Tr("it is not a regular file");
    case OpenRefusal::kLink:
      return Tr("it is a symbolic link, which is never written through");
    case OpenRefusal::kReadOnly:
      return Tr("it is read-only");
    case OpenRefusal::kInUse:
      return Tr("another run, or another program, is using it");
    case OpenRefusal::kOpenInRun:
      return Tr("this run has it open already");
    case OpenRefusal::kSystem:
      return DescribeOsError(refusal.osError);
  }
  return {};
}

// A refusal's line: with the reason where one was told, else without.
std::string RefusedText(const char* withReason, const char* withoutReason, const RunNotice& notice) {
  // An empty reason selects the wording without one, which avoids a colon with nothing after it.
  const std::string reason = RefusalText(notice.refusal);
  return reason.empty() ? TrFormat(withoutReason, {notice.path}) : TrFormat(withReason, {notice.path, reason});
}

}  // namespace

std::string NoticeText(const RunNotice& notice) {
  // What numbers[0] and numbers[1] mean depends on the kind; each case below puts them in its own
  // message's order.
  const auto number = [&](int i) { return std::to_string(notice.numbers[i]); };
  switch (notice.kind) {
    case RunNoticeKind::kInputNotOpened:
      return RefusedText(TrNoop("%1$s: cannot open the text file: %2$s."), TrNoop("%s: cannot open the text file."),
                         notice);
    case RunNoticeKind::kInputIsUtf16:
    case RunNoticeKind::kKeywordFileIsUtf16:
      return TrFormat(kUtf16FileRefused, notice.path);
    case RunNoticeKind::kKeywordFileNotOpened: {
      // An empty text, which would leave a gap in the sentence, is shown as the current folder's
      // ".".
      const std::string folder = notice.text.empty() ? std::string(".") : notice.text;
      // A missing file gets its own sentence, naming the folder rather than the path; other
      // refusals name both.
      if (notice.refusal.kind == OpenRefusal::kMissing) {
        return TrFormat(
            TrNoop("kelvane.ini is not in %s, the current folder, where it is looked for; an empty kelvane.ini there "
                   "will do."),
            {folder});
      }
      const std::string reason = RefusalText(notice.refusal);
      if (reason.empty()) {
        return TrFormat(TrNoop("%1$s: cannot open the keyword file; it is looked for in the current folder, %2$s, "
                               "and an empty one will do."),
                        {notice.path, folder});
      }
      return TrFormat(TrNoop("%1$s: cannot open the keyword file: %2$s; it is looked for in the current folder, "
                             "%3$s, and an empty one will do."),
                      {notice.path, reason, folder});
    }
    case RunNoticeKind::kOutputNameDoesNotFit:
      return TrFormat(TrNoop("%s: the output file's name would be too long."), notice.path);
    case RunNoticeKind::kOverwriteDeclined:
      return TrFormat(TrNoop("%s exists already and was kept; -y replaces it."), notice.path);
    case RunNoticeKind::kOutputNotCreated:
      return RefusedText(TrNoop("%1$s: cannot create the output file: %2$s."),
                         TrNoop("%s: cannot create the output file."), notice);
    case RunNoticeKind::kTextEndsAtCtrlZ:
      return TrFormat(TrNoop("warning: %1$s: the text ends at the Ctrl-Z (0x1A) at offset %2$s; the %3$s bytes from "
                             "there to the end of the file were left out."),
                      {notice.path, number(0), number(1)});
    case RunNoticeKind::kTypedKeywordsCut:
      return TrFormat(TrNoop("warning: the keywords typed are cut at %1$s of their %2$s bytes in Shift-JIS; left "
                             "out: %3$s"),
                      {number(0), number(1), Shown(notice.text)});
    case RunNoticeKind::kTypedRowDropped:
      // Here numbers[1] is a flag and is not printed: nonzero blames the typed bytes, zero the
      // log's encoding.
      return TrFormat(notice.numbers[1] != 0
                          ? TrNoop("warning: keyword %1$s (typed row %2$s) is left out: it holds bytes that are no "
                                   "UTF-8 character.")
                          : TrNoop("warning: keyword %1$s (typed row %2$s) is left out: the log's encoding has no "
                                   "character for part of it."),
                      {Shown(notice.text), number(0)});
    case RunNoticeKind::kKeywordFileRowDropped:
      return TrFormat(TrNoop("warning: %1$s, line %2$s: keyword %3$s is left out: the log's encoding has no "
                             "character for part of it."),
                      {notice.path, number(0), Shown(notice.text)});
    case RunNoticeKind::kRowsIgnored:
      return TrFormat(TrNoop("warning: %1$s: the keyword table holds %2$s rows; the %3$s rows from line %4$s on are "
                             "ignored."),
                      {notice.path, std::to_string(kKeywordRows), number(0), number(1)});
    case RunNoticeKind::kKeywordFileUnreadable:
      return KeywordProblemText(notice.problem);
    case RunNoticeKind::kRecordLimit:
      return TrFormat(TrNoop("warning: %1$s: at line %2$s a record grew past %3$s lines; the rest of the file was "
                             "not read."),
                      {notice.path, number(0), number(1)});
  }
  // Reached only by a kind outside the enumerators above, and gives an empty line.
  return {};
}

}  // namespace kelvane
