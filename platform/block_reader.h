// The input side of a text file: the file's reads made ahead of need, on a
// thread of their own, while the caller works on the bytes of earlier ones.
//
// The caller gets the results of the read calls in the order they were
// made, each exactly as the call gave it, so that reading ahead changes
// nothing but when the calls happen: a read failure reaches the caller only
// once it has taken every byte read before it. Reading ahead stops at the end
// of the file and at a failure; a later Next then reads on the caller's
// thread, as a file read without a thread would.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/file_system.h"

namespace kelvane {

// Input is read from the system in blocks of this size.
inline constexpr std::size_t kReadBufferSize = 256 * 1024;

class BlockReader {
 public:
  // One read call of at most count bytes into buffer.
  using ReadCall = std::function<OsResult(char* buffer, std::size_t count)>;
  // Work on the bytes of a block, done on the thread that read it, before
  // the block is handed over: slot numbers the block (0 to kBlocks - 1).
  using AfterRead = std::function<void(std::size_t slot, const char* data, std::size_t count)>;

  // Bytes before each block's data, where the caller may put what it keeps
  // of the block before.
  static constexpr std::size_t kHeadroom = 16;
  // Blocks in all: the caller's, and the ones read ahead.
  static constexpr std::size_t kBlocks = 4;
  // The thread reading ahead waits until this many blocks are free, then
  // reads them one after the other: each hand-over to a sleeping thread is a
  // wake-up, and two blocks a wake-up halve them (on a 200 MB log, about
  // 1,100 context switches in the run instead of 2,900).
  static constexpr std::size_t kFreeToWake = 2;
  // Reads made on the caller's thread before the thread starts, so that a
  // small file (read whole, then its end) never has one.
  static constexpr int kReadsBeforeThread = 2;

  // Each read asks for blockSize bytes (1 or more).
  explicit BlockReader(ReadCall read, std::size_t blockSize = kReadBufferSize, AfterRead afterRead = nullptr);
  // Waits for a read under way, then ends the thread.
  ~BlockReader();
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  struct Result {
    char* data;  // the bytes read, with kHeadroom bytes of the block before them
    OsResult read;
    std::size_t slot;  // as AfterRead was told
  };

  // The result of the next read call (of blockSize bytes). Its block
  // stays the caller's until the next call of Next; the one before goes back
  // to the reader.
  Result Next();

 private:
  struct Slot {
    bool filled = false;
    OsResult read;
  };

  char* DataOf(std::size_t slot) { return m_storage.get() + slot * (kHeadroom + m_blockSize) + kHeadroom; }
  void ReadAhead();
  // One read into the slot, and the work after it.
  OsResult ReadInto(std::size_t slot);

  ReadCall m_read;
  std::size_t m_blockSize;
  AfterRead m_afterRead;
  std::unique_ptr<char[]> m_storage;
  Slot m_slots[kBlocks];
  std::size_t m_taken = kBlocks;  // the caller's slot, kBlocks for none
  std::size_t m_nextToTake = 0;
  std::size_t m_nextToFill = 0;
  std::size_t m_free = kBlocks;  // slots not filled: neither read ahead nor the caller's
  int m_readsMade = 0;
  bool m_ahead = false;       // the thread reads ahead
  bool m_threadless = false;  // no thread could be started
  bool m_stopping = false;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::thread m_thread;
};

}  // namespace kelvane
