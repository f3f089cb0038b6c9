// The keyword table against the model of its two sources.
//
// The fuzzer's bytes give a number of rows already in the table, a keyword
// box text (also longer than a run ever passes, and with more rows than the
// table holds) and a keyword file of any bytes. AddBoxKeywords and
// AddFileKeywords must give exactly the model's rows, write nothing outside
// rows 0 to 99 and nothing past a row's 100 bytes, and leave the rows after
// the count untouched. FindKeyword is checked against std::string's search.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fault_file_system.h"
#include "filter/find_keyword.h"
#include "filter/keyword_table.h"
#include "fuzz_input.h"
#include "platform/stdio_file.h"
#include "reference_model.h"

using kelvane::CStdioFile;
using kelvane::fuzz::Check;
using kelvane::fuzz::FuzzInput;
using kelvane::fuzz::MemoryFile;
using kelvane::testing::FaultFileSystem;

namespace {

constexpr char kUnused = 0x5A;

int32_t ModelFind(std::string_view text, std::string_view pattern) {
  text = kelvane::model::UpToNul(text);
  pattern = kelvane::model::UpToNul(pattern);
  if (text.empty() || pattern.empty()) return -1;
  const std::size_t at = text.find(pattern);
  return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const uint8_t first = in.Byte();
  // Mostly an empty table, as every run starts; sometimes one nearly full.
  const int32_t initial = first < 200 ? 0 : first % 101;
  const std::string box(in.Take(in.Word() % 600));
  const std::string file(in.Rest());

  std::vector<std::string> expected;
  for (int32_t i = 0; i < initial; ++i) expected.push_back("row" + std::to_string(i));
  for (const std::string& row : kelvane::model::BoxRows(box)) expected.push_back(row.substr(0, 99));
  for (const std::string& row : kelvane::model::FileRows(file)) expected.push_back(row);
  if (expected.size() > 100) expected.resize(100);

  // On the heap at its exact size, so that a write past the table is a fault.
  auto table = std::make_unique<kelvane::KeywordTable>();
  std::memset(table.get(), kUnused, sizeof *table);
  for (int32_t i = 0; i < initial; ++i) {
    const std::string row = "row" + std::to_string(i);
    std::memcpy(table->rows[i], row.c_str(), row.size() + 1);
  }
  table->count = initial;

  kelvane::AddBoxKeywords(*table, box.c_str());
  const MemoryFile keywordFile(file);
  {
    FaultFileSystem rig;
    rig.SetReadChunk(1 + first % 7);
    CStdioFile ini(rig);
    Check(ini.Open(keywordFile.path(), CStdioFile::modeRead), "open the keyword file");
    kelvane::AddFileKeywords(*table, ini);
    ini.Close();
  }

  Check(table->count >= 0 && table->count <= kelvane::kKeywordRows, "row count within the table");
  Check(static_cast<std::size_t>(table->count) == expected.size(), "row count");
  for (int32_t i = 0; i < table->count; ++i) {
    const char* row = table->rows[i];
    const std::size_t length = strnlen(row, kelvane::kKeywordRowSize);
    Check(length < static_cast<std::size_t>(kelvane::kKeywordRowSize), "row terminated within its bytes");
    Check(std::string(row, length) == expected[i], "row bytes");
  }
  for (int32_t i = table->count; i < kelvane::kKeywordRows; ++i) {
    for (int32_t j = 0; j < kelvane::kKeywordRowSize; ++j) Check(table->rows[i][j] == kUnused, "unused row");
  }

  // The search over the file's leading bytes with every row as the pattern.
  const std::string text(kelvane::model::UpToNul(std::string_view(file).substr(0, 2000)));
  for (int32_t i = 0; i < table->count; ++i) {
    Check(kelvane::FindKeyword(text.c_str(), table->rows[i]) == ModelFind(text, table->rows[i]), "FindKeyword");
  }
  Check(kelvane::FindKeyword(box.c_str(), text.c_str()) == ModelFind(box, text), "FindKeyword, box text");
  return 0;
}
