#pragma once

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace verdanta {

// How many locks of the shared state that the UI thread may take the calling thread holds now.
// A thread that waits for the UI thread while it holds one can wait for ever: the UI thread may
// be waiting for that very lock.
inline thread_local int held_state_locks = 0;

// Holds a mutex and counts it among the calling thread's held state locks, for as long as it
// lives. Neither copied nor moved: it stays on the thread that took it.
class CountedLock {
 public:
  explicit CountedLock(std::mutex& mutex) : lock_(mutex) { ++held_state_locks; }
  ~CountedLock() { --held_state_locks; }
  CountedLock(const CountedLock&) = delete;
  CountedLock& operator=(const CountedLock&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
};

// Called before waiting for the UI thread. In builds with lock checks (debug builds and the
// instrumented test trees) a held state lock ends the program at once, so that a test finds the
// wait that could hang a user's program.
inline void expect_no_state_lock_held() {
#ifdef VERDANTA_LOCK_CHECKS
  if (held_state_locks != 0) {
    std::fprintf(stderr, "waiting for the UI thread while holding %d state lock(s)\n",
                 held_state_locks);
    std::abort();
  }
#endif
}

}  // namespace verdanta
