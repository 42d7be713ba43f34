#pragma once

#include <functional>
#include <optional>
#include <utility>

namespace verdanta::shell::gtk {

// Makes the calling thread the UI thread: the one that runs the GTK main loop.
void mark_ui_thread();
bool on_ui_thread();

// Runs `work` on the UI thread and waits until it has run. Called on the UI thread itself it
// runs `work` at once: queueing it there and waiting would wait forever.
void run_on_ui_thread(const std::function<void()>& work);

template <class T>
T run_on_ui_thread_for(const std::function<T()>& work) {
  std::optional<T> result;
  run_on_ui_thread([&] { result.emplace(work()); });
  return std::move(*result);
}

}  // namespace verdanta::shell::gtk
