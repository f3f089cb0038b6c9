// The end of the thread of a block reader or writer: told to stop under the
// lock its wait holds, then waited for.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kelvane {

// Sets stopping under mutex, wakes the thread that waits on changed and
// waits for it to end; nothing when no thread runs.
inline void StopThread(std::thread& thread, std::mutex& mutex, std::condition_variable& changed, bool& stopping) {
  if (!thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  thread.join();
}

}  // namespace kelvane
