/*
 * Runs queued tasks on a fixed set of threads, which take them in the order they were queued.
 * tasks_ and stopping_ are shared under mutex_, and wake_ tells sleeping workers that either has
 * changed.
 */
#include "backends/win32/task_runtime.hpp"

namespace verdanta::shell::win32 {

TaskRuntime::TaskRuntime(unsigned workers) {
  for (unsigned i = 0; i < workers; ++i) {
    workers_.emplace_back([this] { work(); });
  }
}

TaskRuntime::~TaskRuntime() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock, so a worker between its check and its sleep cannot miss the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) {
    worker.join();
  }
}

void TaskRuntime::spawn(std::function<void()> task) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

// Takes the queue's lock only to take a task, never while the task runs.
void TaskRuntime::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) {
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace verdanta::shell::win32
