// The output side of a text file: blocks of output put out on a thread of
// their own, in the order they were filled, while the caller fills the next.
//
// The kernel's copying of a block into the file then runs beside the reading
// and scanning of the input instead of after it. What reaches the file is
// never changed by this: every byte goes out in order, and after the first
// failed write nothing more is written, so the file holds exactly the bytes
// that the system took, a prefix of the whole.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kelvane {

// Output reaches the file in blocks of this size, and at Close.
inline constexpr std::size_t kWriteBufferSize = 1024 * 1024;

class BlockWriter {
 public:
  // Puts out all count bytes at the file's position, retrying short writes;
  // gives 0, or the system's error number when a write failed (the bytes
  // the system took before it stay written).
  using WriteAll = std::function<int(const char* bytes, std::size_t count)>;

  // Blocks in all: one being filled while the other is written. With two,
  // a failed write is known, at the latest, to the Submit of the block after
  // it.
  static constexpr std::size_t kBlocks = 2;

  // Each block holds blockSize bytes (1 or more).
  explicit BlockWriter(WriteAll writeAll, std::size_t blockSize = kWriteBufferSize);
  // Waits for the blocks handed over, then ends the thread.
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // The block to fill, BlockSize() bytes, which stays the caller's until the
  // next Submit.
  char* Block() { return m_storage.get() + m_filling * m_blockSize; }
  std::size_t BlockSize() const { return m_blockSize; }

  // Hands over the first count bytes of the block being filled, to be
  // written after those handed over before; waits while the other block is
  // being written. Gives the error number of a failed write not reported
  // before, 0 otherwise: the failure of the block handed over before this
  // one is always known here. Once a write has failed, what is handed over
  // is dropped.
  int Submit(std::size_t count);

  // Waits until every block handed over has been written or dropped; gives
  // the error number of a failed write not reported before, 0 otherwise.
  int Wait();

  // True once a write has failed: nothing more reaches the file.
  bool Failed();

 private:
  void WriteBlocks();
  int TakeError();  // with m_mutex held

  WriteAll m_writeAll;
  std::size_t m_blockSize;
  std::unique_ptr<char[]> m_storage;
  std::size_t m_counts[kBlocks] = {};
  std::size_t m_filling = 0;  // the caller's block
  std::size_t m_next = 0;     // the next block to write
  std::size_t m_queued = 0;   // handed over, not yet written or dropped
  int m_error = 0;            // the first failure, until reported
  bool m_failed = false;
  bool m_stopping = false;
  bool m_threadless = false;  // no thread could be started: Submit writes at once

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::thread m_thread;
};

}  // namespace kelvane
