#include "backends/gtk/ui_thread.hpp"

#include <glib.h>

namespace verdanta::shell::gtk {
namespace {

gboolean run_task(gpointer task) {
  (*static_cast<std::function<void()>*>(task))();
  return G_SOURCE_REMOVE;
}

void free_task(gpointer task) {
  delete static_cast<std::function<void()>*>(task);
}

}  // namespace

UiThread::UiThread() : id_(std::this_thread::get_id()) {}

bool UiThread::is_current() const {
  return std::this_thread::get_id() == id_;
}

void UiThread::dispatch(std::function<void()> task) {
  const std::lock_guard lock(closing_);
  if (closed_) {
    return;
  }
  // An idle source, not g_main_context_invoke: that would run the work on this thread whenever
  // the loop happens not to own its context.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_task, new std::function<void()>(std::move(task)), free_task);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

void UiThread::close() {
  {
    const std::lock_guard lock(closing_);
    closed_ = true;
  }
  while (g_main_context_iteration(g_main_context_default(), FALSE)) {
  }
}

}  // namespace verdanta::shell::gtk
