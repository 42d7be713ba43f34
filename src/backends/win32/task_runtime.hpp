#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace verdanta::shell::win32 {

// A small fixed set of worker threads for commands and other short tasks, never the UI thread.
// The destructor lets the workers finish the task they run, drops the rest and joins them.
class TaskRuntime {
 public:
  explicit TaskRuntime(unsigned workers);
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  void spawn(std::function<void()> task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace verdanta::shell::win32
