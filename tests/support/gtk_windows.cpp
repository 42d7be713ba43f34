#include "gtk_windows.hpp"

#include <thread>

namespace verdanta::test {

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

GtkWindow* toplevel_titled(const std::string& title) {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it != nullptr; it = it->next) {
    const char* text = gtk_window_get_title(GTK_WINDOW(it->data));
    if (text != nullptr && title == text) {
      found = GTK_WINDOW(it->data);
    }
  }
  g_list_free(all);
  return found;
}

}  // namespace verdanta::test
