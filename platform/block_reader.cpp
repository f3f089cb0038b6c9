#include "platform/block_reader.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/stop_thread.h"

namespace kelvane {

BlockReader::BlockReader(ReadCall read, std::size_t blockSize, AfterRead afterRead)
    : m_read(std::move(read)),
      m_blockSize(blockSize),
      m_afterRead(std::move(afterRead)),
      m_storage(new char[kBlocks * (kHeadroom + blockSize)]) {}

OsResult BlockReader::ReadInto(std::size_t slot) {
  const OsResult read = m_read(DataOf(slot), m_blockSize);
  if (m_afterRead != nullptr && read.osError == 0 && read.bytes > 0) {
    m_afterRead(slot, DataOf(slot), std::min(read.bytes, m_blockSize));
  }
  return read;
}

BlockReader::~BlockReader() { StopThread(m_thread, m_mutex, m_changed, m_stopping); }

BlockReader::Result BlockReader::Next() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_taken != kBlocks) {
    m_slots[m_taken].filled = false;
    m_taken = kBlocks;
    ++m_free;
    if (m_free == kFreeToWake) m_changed.notify_all();
  }
  m_changed.wait(lock, [this] { return m_slots[m_nextToTake].filled || !m_ahead; });
  if (m_slots[m_nextToTake].filled) {
    m_taken = m_nextToTake;
    m_nextToTake = (m_nextToTake + 1) % kBlocks;
    return Result{DataOf(m_taken), m_slots[m_taken].read, m_taken};
  }

  // No thread reads ahead (not yet, not any more, or none could start), and
  // every block it read has been taken: this read is made here.
  const std::size_t slot = m_nextToTake;
  lock.unlock();
  const OsResult read = ReadInto(slot);
  lock.lock();
  ++m_readsMade;
  --m_free;
  m_slots[slot] = Slot{true, read};
  m_taken = slot;
  m_nextToTake = (slot + 1) % kBlocks;
  m_nextToFill = m_nextToTake;
  const bool more = read.osError == 0 && read.bytes > 0;
  if (more && m_readsMade >= kReadsBeforeThread && !m_thread.joinable() && !m_threadless) {
    m_ahead = true;
    try {
      m_thread = std::thread([this] { ReadAhead(); });
    } catch (const std::system_error&) {
      // Out of threads: every read is made here, which gives the same bytes.
      m_ahead = false;
      m_threadless = true;
    }
  }
  return Result{DataOf(slot), read, slot};
}

void BlockReader::ReadAhead() {
  std::unique_lock<std::mutex> lock(m_mutex);
  bool more = true;
  while (more && !m_stopping) {
    // Slots come back one at a time as the caller takes blocks; the thread
    // sleeps until several have, then fills every free one. When the caller
    // waits for a block, every slot is free.
    m_changed.wait(lock, [this] { return m_stopping || m_free >= kFreeToWake; });
    while (more && !m_stopping && m_free > 0) {
      const std::size_t slot = m_nextToFill;
      lock.unlock();
      const OsResult read = ReadInto(slot);
      lock.lock();
      m_slots[slot] = Slot{true, read};
      --m_free;
      m_nextToFill = (slot + 1) % kBlocks;
      m_changed.notify_all();
      // The end of the file and a failure end reading ahead: what comes
      // after them is read only when asked for.
      more = read.osError == 0 && read.bytes > 0;
    }
  }
  m_ahead = false;
  m_changed.notify_all();
}

}  // namespace kelvane
