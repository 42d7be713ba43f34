#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace verdanta::shell::gtk {

// The thread that made it, which runs the GTK main loop, and the work handed to that thread.
class UiThread {
 public:
  UiThread();

  bool is_current() const;
  // Queues `task` on the default main context and returns at once; the task is destroyed once
  // it has run, or at once, unrun, when the thread has closed.
  void dispatch(std::function<void()> task);
  // After the main loop: runs what was queued so far, and from now on drops what comes.
  void close();

 private:
  std::thread::id id_;
  // Keeps closing and queueing apart, so that nothing queued before the close is left unrun.
  std::mutex closing_;
  bool closed_ = false;
};

}  // namespace verdanta::shell::gtk
