// The text-file layer against a straightforward model of text mode.
//
// The fuzzer's bytes choose the size of each read (through the fault rig), a
// cycle of piece limits, now and then a read call that fails, and the
// file's content. Each piece ReadString gives, its length and the bytes
// around it in an exactly sized buffer are checked against the model; after
// a read failure, the pieces handed on must be the whole pieces of what
// arrived before it. The delivered pieces are then written back through
// WriteString and the file compared with the model of text-mode writing.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fault_file_system.h"
#include "fuzz_input.h"
#include "output_dir.h"
#include "platform/file_exception.h"
#include "platform/stdio_file.h"
#include "reference_model.h"
#include "test_files.h"

using kelvane::CStdioFile;
using kelvane::fuzz::Check;
using kelvane::fuzz::FuzzInput;
using kelvane::fuzz::MemoryFile;
using kelvane::testing::FaultFileSystem;
using kelvane::testing::FileCall;

namespace {

constexpr char kUntouched = static_cast<char>(0xBE);

std::size_t ChunkSize(uint8_t selector, uint16_t extra) {
  // Mostly tiny buffers, where every CR LF and piece straddles a boundary.
  if (selector < 160) return 1 + selector % 17;
  return 1 + extra % kelvane::kReadBufferSize;
}

// The read call that fails (counting from 1; 0 for none), how many calls
// were made and the bytes the calls before it delivered.
struct ReadFault {
  unsigned failAt = 0;
  std::size_t calls = 0;
  std::size_t arrived = 0;
};
ReadFault g_fault;

void TakeCalls(const FaultFileSystem& rig) {
  g_fault.calls = 0;
  g_fault.arrived = 0;
  for (const auto& call : rig.Calls()) {
    if (call.info.call != FileCall::kRead) continue;
    ++g_fault.calls;
    g_fault.arrived += call.result.bytes;
  }
}

std::size_t PieceLimit(uint8_t b, FuzzInput& in) {
  if (b < 200) return 2 + b % 40;
  return 2 + in.Word() % 1200;
}

// After a failure: the whole pieces of what arrived, read with the same
// cycle of limits, and nothing more. A CR at the very end still waited for
// the byte after it.
void CheckDeliveredBeforeFailure(const std::string& content, const std::vector<std::size_t>& limits,
                                 const std::vector<std::string>& delivered) {
  Check(g_fault.calls >= g_fault.failAt && g_fault.failAt != 0, "a failure without a failing call");
  const std::string_view arrived = std::string_view(content).substr(0, g_fault.arrived);
  std::string bytes = kelvane::model::TextModeBytes(arrived);
  if (!arrived.empty() && arrived.back() == '\r') bytes.pop_back();
  kelvane::model::PieceReader model(bytes);
  std::vector<std::string> whole;
  std::string piece;
  for (std::size_t i = 0; model.Next(limits[i % limits.size()], piece); ++i) {
    if (piece.back() != '\n' && piece.size() != limits[i % limits.size()] - 1) break;
    whole.push_back(piece);
  }
  Check(delivered == whole, "pieces handed on before a read failure");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const uint8_t selector = in.Byte();
  const std::size_t chunk = ChunkSize(selector, in.Word());
  std::vector<std::size_t> limits;
  const std::size_t limitCount = 1 + in.Byte() % 8;
  for (std::size_t i = 0; i < limitCount; ++i) limits.push_back(PieceLimit(in.Byte(), in));
  const uint8_t faultByte = in.Byte();
  const std::string content(in.Rest());
  g_fault = ReadFault{};
  g_fault.failAt = faultByte < 64 ? 1u + faultByte : 0u;
  FaultFileSystem rig;
  rig.SetReadChunk(chunk);
  rig.RecordCalls();
  if (g_fault.failAt != 0) rig.FailCalls(FileCall::kRead, g_fault.failAt - 1, EIO);

  const MemoryFile source(content);
  kelvane::model::PieceReader model(kelvane::model::TextModeBytes(content));
  std::vector<std::string> delivered;
  {
    CStdioFile file(rig);
    Check(file.Open(source.path(), CStdioFile::modeRead), "open for reading");
    for (std::size_t i = 0;; ++i) {
      const std::size_t limit = limits[i % limits.size()];
      // Exactly the limit's size, so that one byte too far is a fault.
      const auto buffer = std::make_unique<char[]>(limit);
      std::memset(buffer.get(), kUntouched, limit);
      std::size_t length = 12345;
      std::size_t beforeNul = 12345;
      const char* got = nullptr;
      try {
        got = file.ReadString(buffer.get(), static_cast<unsigned>(limit), &length, &beforeNul);
      } catch (const kelvane::CFileException& e) {
        Check(e.m_cause == kelvane::CFileException::generic, "cause of a read failure");
        Check(e.m_strFileName == source.path(), "path of a read failure");
        TakeCalls(rig);
        CheckDeliveredBeforeFailure(content, limits, delivered);
        break;
      }
      std::string expected;
      const bool more = model.Next(limit, expected);
      if (got == nullptr) {
        Check(!more, "end of file too early");
        for (std::size_t j = 0; j < limit; ++j) Check(buffer[j] == kUntouched, "buffer changed at the end");
        Check(length == 12345 && beforeNul == 12345, "lengths changed at the end");
        // The end is for good.
        Check(file.ReadString(buffer.get(), static_cast<unsigned>(limit)) == nullptr, "read after the end");
        break;
      }
      Check(more, "piece past the end");
      Check(got == buffer.get(), "result is not the buffer");
      Check(length == expected.size(), "piece length");
      Check(length < limit, "piece longer than the limit allows");
      Check(std::memcmp(buffer.get(), expected.data(), length) == 0, "piece bytes");
      Check(buffer[length] == '\0', "piece terminator");
      // The bytes after the terminator are the reader's to use; only the
      // buffer's own bounds, which the sanitizer watches, hold it.
      Check(beforeNul == std::strlen(buffer.get()), "bytes before the first NUL");
      delivered.push_back(expected);
    }
    file.Close();
    Check(!file.IsOpen(), "closed");
  }

  // Writing back: some pieces as strings (up to a NUL), the rest with their
  // length, through the 4096-byte buffer.
  const std::string outPath = kelvane::fuzz::OutputDir::FreshPath("out.txt");
  std::string handed;
  {
    CStdioFile out;
    Check(out.Open(outPath.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite), "open for writing");
    for (std::size_t i = 0; i < delivered.size(); ++i) {
      const std::string& piece = delivered[i];
      if (((selector >> (i % 8)) & 1) != 0) {
        out.WriteString(piece.c_str());
        handed += kelvane::model::UpToNul(piece);
      } else {
        out.WriteString(piece.data(), piece.size());
        handed += piece;
      }
    }
    out.Close();
  }
  Check(kelvane::testing::ReadFile(outPath) == kelvane::model::TextModeWritten(handed), "written file");
  return 0;
}
