#include "shell/gtk/ui_thread.hpp"

#include <glib.h>

#include <atomic>
#include <future>
#include <thread>

namespace verdanta::shell::gtk {
namespace {

std::atomic<std::thread::id> ui_thread_id;

struct Job {
  const std::function<void()>* work;
  std::promise<void> done;
};

gboolean run_job(gpointer data) {
  auto* job = static_cast<Job*>(data);
  (*job->work)();
  job->done.set_value();
  return G_SOURCE_REMOVE;
}

}  // namespace

void mark_ui_thread() {
  ui_thread_id = std::this_thread::get_id();
}

bool on_ui_thread() {
  return ui_thread_id.load() == std::this_thread::get_id();
}

// Waits for the UI thread; callers must hold no lock that the UI thread might take.
void run_on_ui_thread(const std::function<void()>& work) {
  if (on_ui_thread()) {
    work();
    return;
  }
  Job job{&work, {}};
  auto done = job.done.get_future();
  // An idle source, not g_main_context_invoke: that would run the work on this thread whenever
  // the loop happens not to own its context.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_job, &job, nullptr);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
  done.wait();
}

}  // namespace verdanta::shell::gtk
