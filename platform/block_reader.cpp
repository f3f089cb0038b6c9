#include "platform/block_reader.h"

#include <system_error>
#include <utility>

#include "platform/stop_thread.h"

namespace kelvane {

BlockReader::BlockReader(ReadCall read, std::size_t blockSize)
    : m_read(std::move(read)), m_blockSize(blockSize), m_storage(new char[kBlocks * (kHeadroom + blockSize)]) {}

BlockReader::~BlockReader() { StopThread(m_thread, m_mutex, m_changed, m_stopping); }

BlockReader::Result BlockReader::Next() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_taken != kBlocks) {
    m_slots[m_taken].filled = false;
    m_taken = kBlocks;
    m_changed.notify_all();
  }
  m_changed.wait(lock, [this] { return m_slots[m_nextToTake].filled || !m_ahead; });
  if (m_slots[m_nextToTake].filled) {
    m_taken = m_nextToTake;
    m_nextToTake = (m_nextToTake + 1) % kBlocks;
    return Result{DataOf(m_taken), m_slots[m_taken].read};
  }

  // No thread reads ahead (not yet, not any more, or none could start), and
  // every block it read has been taken: this read is made here.
  const std::size_t slot = m_nextToTake;
  lock.unlock();
  const OsResult read = m_read(DataOf(slot), m_blockSize);
  lock.lock();
  ++m_readsMade;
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
  return Result{DataOf(slot), read};
}

void BlockReader::ReadAhead() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stopping) {
    m_changed.wait(lock, [this] { return m_stopping || !m_slots[m_nextToFill].filled; });
    if (m_stopping) break;
    const std::size_t slot = m_nextToFill;
    lock.unlock();
    const OsResult read = m_read(DataOf(slot), m_blockSize);
    lock.lock();
    m_slots[slot] = Slot{true, read};
    m_nextToFill = (slot + 1) % kBlocks;
    m_changed.notify_all();
    // The end of the file and a failure end reading ahead: what comes after
    // them is read only when asked for.
    if (read.osError != 0 || read.bytes == 0) break;
  }
  m_ahead = false;
  m_changed.notify_all();
}

}  // namespace kelvane
