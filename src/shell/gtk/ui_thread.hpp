#pragma once

#include <functional>
#include <thread>

namespace verdanta::shell::gtk {

// The thread that made it, which runs the GTK main loop, and the work handed to that thread.
class UiThread {
 public:
  UiThread();

  bool is_current() const;
  // Queues `task` on the default main context and returns at once; the task is destroyed once
  // it has run, or with its source if the loop never runs it.
  void dispatch(std::function<void()> task);

 private:
  std::thread::id id_;
};

}  // namespace verdanta::shell::gtk
