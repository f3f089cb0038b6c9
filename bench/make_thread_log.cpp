// make_thread_log: writes a synthetic forum thread log in Shift-JIS and the
// keyword files that go with it, the same bytes for the same seed.
//
//   make_thread_log [--lf] [--utf8] SEED BYTES LOG KEYWORD_PREFIX
//
// --lf ends every line with LF alone instead of CR LF; --utf8 writes the log
// and the keyword files in UTF-8 instead of Shift-JIS. The posts are the
// same either way.
//
// LOG gets posts until it holds at least BYTES bytes: a header line "N 名前：…
// 投稿日：2009/10/18(日) 09:12:33 ID:kT3mQa0p", then 1 to 15 body lines of
// Japanese and ASCII, mostly 20 to 120 bytes, now and then an empty line, an
// anchor or a URL, and about one line in 400 longer than 999 bytes (pasted
// text), every line ended by CR LF. Some posts carry one of 100 flagged items
// (spam words, a troll's ID in the header), drawn so that the first item
// alone is in about 7% of the posts, the first 10 in about 12% and all 100 in
// about 18%. KEYWORD_PREFIX1.txt, KEYWORD_PREFIX10.txt and
// KEYWORD_PREFIX100.txt list the first 1, 10 and 100 items, one a line (LF),
// as "kelvane.ini" and `grep -F -f` both read them. Three sets of 100 that
// are hard on a multi-literal search go beside them:
// KEYWORD_PREFIXhiragana.txt, words of two common hiragana that the log
// never holds; KEYWORD_PREFIXonebyte.txt, the first 99 items and a keyword
// of one byte that never occurs; KEYWORD_PREFIXprefix.txt, 100 keywords
// that begin with a phrase the log is full of (ありがとう) and never occur.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/ansi_codepage.h"
#include "random_bytes.h"

namespace {

// The tests' generator, so that the output depends on the seed alone and
// not on the standard library's distributions.
using kelvane::testing::Random;

// Whether the text is written in UTF-8, as the source holds it, rather
// than in Shift-JIS.
bool g_utf8 = false;

std::string Encode(const char* text) { return g_utf8 ? std::string(text) : kelvane::ToAnsiCodePage(text); }

std::vector<std::string> ToAnsi(std::initializer_list<const char*> words) {
  std::vector<std::string> out;
  for (const char* w : words) out.push_back(Encode(w));
  return out;
}

// Where the line ends: CR LF, or LF alone.
const char* g_lineEnd = "\r\n";

const std::vector<std::string>& Phrases() {
  static const std::vector<std::string> kPhrases = ToAnsi({
      "新スレです。",
      "前スレが埋まったので立てました。",
      "乙です。",
      "うちのプランターはまだ元気です。",
      "夜は冷えるので、そろそろ室内に入れようか迷っています。",
      "ミニトマトの片付けの季節ですね。",
      "水やりは朝のうちに済ませています。",
      "肥料をやりすぎると葉ばかり茂ります。",
      "それは知らなかった",
      "ありがとう、試してみます。",
      "写真うｐしてくれ",
      "自分も同じ症状で困ってる",
      "わろたｗｗｗ",
      "ホームセンターで安く買えるよ",
      "去年より収穫が少ない気がする",
      "虫がついて全滅しました…",
      "日当たりが一番大事だと思う",
      "エンドウの種まきはもう少し待ったほうがいい",
      "ベランダ菜園いいね",
      "土の再生はどうしてる？",
      "プランターの底に軽石を入れると水はけが良くなる",
      "なるほど",
      "それってどこのメーカー？",
      "初心者なので教えてください。",
      "今年はナスが豊作でした。",
      "ネットを張らないと鳥に食べられる",
      "支柱は百均ので十分",
      "追肥のタイミングがわからない",
      "雨が続いて根腐れした",
      "シシトウが辛くなったのはストレスのせいらしい",
      "スレチだけど",
      "過去ログ読んでこい",
      "テンプレ嫁",
      "↑それな",
      "ｷﾀ━━━━(ﾟ∀ﾟ)━━━━!!",
      "（´・ω・｀）",
      "ハーブは放置でも育つから楽",
      "バジルの花は摘んだほうがいい",
      "冬越しできるか心配です。",
      "キュウリのうどんこ病対策は重曹スプレー",
      "もう少し様子を見ます。",
      "同意",
  });
  return kPhrases;
}

const std::vector<std::string>& AsciiWords() {
  static const std::vector<std::string> kWords = {
      "OK",    "pH",    "EC",      "LED", "DIY",  "100yen", "20L",    "5cm", "www",  "orz",
      "test",  "UP",    "NG",      "FAQ", "wiki", "blog",   "amazon", "jpg", "mm",   "kg",
      "10:30", "(^^;)", "m(_ _)m", "lol", "sage", "age",    "PC",     "SS",  "v2.1", "No.3",
  };
  return kWords;
}

const std::vector<std::string>& Names() {
  static const std::vector<std::string> kNames =
      ToAnsi({"名無しさん＠お腹いっぱい。", "名無しさん＠お腹いっぱい。", "名無しさん＠お腹いっぱい。", "園芸初心者",
              "ベランダ民", "トマト農家（自称）", "774"});
  return kNames;
}

const std::vector<std::string>& Weekdays() {
  static const std::vector<std::string> kDays = ToAnsi({"日", "月", "火", "水", "木", "金", "土"});
  return kDays;
}

// The 100 flagged items, most frequent first: spam words and phrases, and
// troll IDs that appear in headers.
std::vector<std::string> FlaggedItems(Random& random) {
  std::vector<std::string> words = ToAnsi({
      "宣伝",       "激安",    "副業",       "在宅ワーク", "稼げる", "情報商材",     "出会い系",   "無料登録",
      "高収入",     "今だけ",  "送料無料！", "限定特価",   "荒らし", "業者",         "自演",       "マルチ",
      "ねずみ講",   "儲かる",  "クリック",   "月収",       "副収入", "投資セミナー", "仮想通貨",   "未公開株",
      "ワンクリ",   "詐欺",    "ステマ",     "転売",       "アフィ", "相互リンク",   "拡散希望",   "コピペ",
      "晒し",       "通報",    "削除依頼",   "釣り",       "煽り",   "工作員",       "なりすまし", "スパム",
      "迷惑メール", "懸賞",    "当選",       "口コミ",     "激やせ", "サプリ",       "育毛",       "脱毛",
      "合法",       "格安SIM",
  });
  // Troll IDs interleaved with the words, so that every keyword set holds
  // both kinds.
  static const char kIdChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<std::string> items;
  for (std::size_t i = 0; items.size() < 100; ++i) {
    if (i % 2 == 1 || i / 2 >= words.size()) {
      std::string id = "ID:";
      for (int k = 0; k < 8; ++k) id += kIdChars[random.Below(sizeof kIdChars - 1)];
      items.push_back(id);
    }
    if (items.size() < 100 && i / 2 < words.size() && i % 2 == 0) items.push_back(words[i / 2]);
  }
  return items;
}

// Which flagged item a post carries, if any: 7% item 0, 5% items 1-9,
// 6% items 10-99, so that 1, 10 and 100 keywords match about 7%, 12% and 18%
// of the posts.
int FlaggedChoice(Random& random) {
  const uint32_t r = random.Below(1000);
  if (r < 70) return 0;
  if (r < 120) return 1 + static_cast<int>(random.Below(9));
  if (r < 180) return 10 + static_cast<int>(random.Below(90));
  return -1;
}

std::string RandomId(Random& random) {
  static const char kIdChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
  std::string id = "ID:";
  for (int k = 0; k < 8; ++k) id += kIdChars[random.Below(sizeof kIdChars - 1)];
  return id;
}

// One body line of about target bytes, without its line end.
std::string BodyLine(Random& random, std::size_t target) {
  std::string line;
  while (line.size() < target) {
    const uint32_t kind = random.Below(100);
    if (kind < 70) {
      line += Phrases()[random.Below(static_cast<uint32_t>(Phrases().size()))];
    } else if (kind < 88) {
      line += AsciiWords()[random.Below(static_cast<uint32_t>(AsciiWords().size()))];
      line += ' ';
    } else if (kind < 96) {
      line += ">>" + std::to_string(1 + random.Below(999)) + ' ';
    } else {
      line += "http://example" + std::to_string(random.Below(50)) + ".invalid/page" +
              std::to_string(random.Below(10000)) + ".html ";
    }
  }
  return line;
}

void AppendPost(std::string& out, Random& random, int number, const std::vector<std::string>& flagged) {
  const int flag = FlaggedChoice(random);
  // Odd items are IDs and go in the header; the others into a body line.
  const bool flagInHeader = flag >= 0 && flagged[flag].rfind("ID:", 0) == 0;
  const std::string& name = Names()[random.Below(static_cast<uint32_t>(Names().size()))];
  char date[64];
  const int day = 1 + (number / 300) % 28;
  std::snprintf(date, sizeof date, "2009/10/%02d(", day);
  char time[32];
  std::snprintf(time, sizeof time, ") %02u:%02u:%02u ", random.Below(24), random.Below(60), random.Below(60));
  out += std::to_string(number) + ' ' + Encode("名前：") + name + ' ' + Encode("投稿日：") + date +
         Weekdays()[day % 7] + time + (flagInHeader ? flagged[flag] : RandomId(random)) + g_lineEnd;

  const uint32_t lines = 1 + random.Below(15);
  const uint32_t flagLine = random.Below(lines);
  for (uint32_t i = 0; i < lines; ++i) {
    std::size_t target;
    const uint32_t shape = random.Below(400);
    if (shape == 0) {
      target = 1000 + random.Below(2500);  // pasted text, several pieces
    } else if (shape < 20) {
      target = 0;  // an empty line between paragraphs
    } else {
      target = 20 + random.Below(101);
    }
    std::string line = target == 0 ? std::string() : BodyLine(random, target);
    // The item goes between two phrases, never inside a character.
    if (flag >= 0 && !flagInHeader && i == flagLine) line += flagged[flag] + BodyLine(random, target / 2);
    out += line;
    out += g_lineEnd;
  }
}

// Whether some text the log is made of holds the bytes, or could where two
// of its pieces meet.
bool LogMayHold(const std::string& bytes, const std::vector<std::string>& flagged) {
  std::vector<const std::vector<std::string>*> lists = {&Phrases(), &AsciiWords(), &Names(), &Weekdays(), &flagged};
  for (const auto* list : lists) {
    for (const std::string& text : *list) {
      if (text.find(bytes) != std::string::npos) return true;
      // Across the joint of two pieces: the bytes' head ends a piece.
      for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        if (text.size() >= cut && text.compare(text.size() - cut, cut, bytes, 0, cut) == 0) return true;
        if (text.compare(0, bytes.size() - cut, bytes, cut) == 0) return true;
      }
    }
  }
  return false;
}

// 100 words of two hiragana, drawn from those the phrases hold most, that
// the log never holds.
std::vector<std::string> HiraganaWords(const std::vector<std::string>& flagged) {
  static const char* const kHiragana[] = {"の", "て", "い", "す", "ま", "う", "し", "に", "が", "る",
                                          "か", "た", "な", "と", "で", "ら", "は", "れ", "も", "ど"};
  std::vector<std::string> words;
  for (const char* a : kHiragana) {
    for (const char* b : kHiragana) {
      const std::string word = Encode((std::string(a) + b).c_str());
      if (words.size() < 100 && !LogMayHold(word, flagged)) words.push_back(word);
    }
  }
  return words;
}

std::string KeywordList(const std::vector<std::string>& words) {
  std::string list;
  for (const std::string& word : words) list += word + "\n";
  return list;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  for (; argc > 1 && argv[1][0] == '-'; --argc, ++argv) {
    if (std::string(argv[1]) == "--lf") {
      g_lineEnd = "\n";
    } else if (std::string(argv[1]) == "--utf8") {
      g_utf8 = true;
    } else {
      break;
    }
  }
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_thread_log [--lf] [--utf8] SEED BYTES LOG KEYWORD_PREFIX\n");
    return 2;
  }
  Random random(std::strtoull(argv[1], nullptr, 10));
  const std::size_t bytes = std::strtoull(argv[2], nullptr, 10);
  const std::vector<std::string> flagged = FlaggedItems(random);

  std::FILE* log = std::fopen(argv[3], "wb");
  if (log == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  std::string out = Encode("【家庭菜園】ベランダで野菜を育てるスレ Part12") + g_lineEnd;
  std::size_t written = 0;
  for (int number = 1; written + out.size() < bytes; ++number) {
    AppendPost(out, random, number, flagged);
    if (out.size() >= (1u << 20)) {
      written += std::fwrite(out.data(), 1, out.size(), log);
      out.clear();
    }
  }
  written += std::fwrite(out.data(), 1, out.size(), log);
  if (std::fclose(log) != 0 || written < bytes) {
    std::perror(argv[3]);
    return 1;
  }

  std::vector<std::pair<std::string, std::string>> lists;
  for (const std::size_t count : {1u, 10u, 100u}) {
    lists.emplace_back(std::to_string(count), KeywordList({flagged.begin(), flagged.begin() + count}));
  }
  lists.emplace_back("hiragana", KeywordList(HiraganaWords(flagged)));
  std::vector<std::string> oneByte(flagged.begin(), flagged.begin() + 99);
  oneByte.push_back("#");
  lists.emplace_back("onebyte", KeywordList(oneByte));
  std::vector<std::string> prefixed;
  for (int i = 0; i < 100; ++i) prefixed.push_back(Encode("ありがとう") + std::to_string(10 + i));
  lists.emplace_back("prefix", KeywordList(prefixed));
  for (const auto& [name, list] : lists) {
    const std::string path = std::string(argv[4]) + name + ".txt";
    if (!WriteFile(path, list)) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
