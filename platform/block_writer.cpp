#include "platform/block_writer.h"

#include <system_error>
#include <utility>

#include "platform/stop_thread.h"

namespace kelvane {

// The storage is left uninitialised: a page costs memory only once output
// is put into it, so that a small output stays small.
BlockWriter::BlockWriter(WriteAll writeAll, std::size_t blockSize)
    : m_writeAll(std::move(writeAll)), m_blockSize(blockSize), m_storage(new char[kBlocks * blockSize]) {}

BlockWriter::~BlockWriter() { StopThread(m_thread, m_mutex, m_changed, m_stopping); }

int BlockWriter::TakeError() {
  const int error = m_error;
  m_error = 0;
  return error;
}

bool BlockWriter::Failed() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_failed;
}

int BlockWriter::Submit(std::size_t count) {
  // The thread starts with the first full block, so that an output of less
  // than one block never has one.
  if (!m_thread.joinable() && !m_threadless) {
    try {
      m_thread = std::thread([this] { WriteBlocks(); });
    } catch (const std::system_error&) {
      // Out of threads: the blocks are written here, one after the other,
      // which puts out the same bytes.
      m_threadless = true;
    }
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_threadless) {
    if (!m_failed && count > 0) {
      m_error = m_writeAll(Block(), count);
      m_failed = m_error != 0;
    }
    return TakeError();
  }
  m_counts[m_filling] = count;
  m_filling = (m_filling + 1) % kBlocks;
  ++m_queued;
  m_changed.notify_all();
  // The next block to fill must be free: written, or dropped.
  m_changed.wait(lock, [this] { return m_queued < kBlocks; });
  return TakeError();
}

int BlockWriter::Wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_queued == 0; });
  return TakeError();
}

void BlockWriter::WriteBlocks() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_queued > 0 || m_stopping; });
    if (m_queued == 0) return;
    const char* const block = m_storage.get() + m_next * m_blockSize;
    const std::size_t count = m_counts[m_next];
    const bool failed = m_failed;
    lock.unlock();
    const int error = failed || count == 0 ? 0 : m_writeAll(block, count);
    lock.lock();
    if (error != 0) {
      m_error = error;
      m_failed = true;
    }
    m_next = (m_next + 1) % kBlocks;
    --m_queued;
    m_changed.notify_all();
  }
}

}  // namespace kelvane
