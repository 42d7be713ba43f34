#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <gio/gio.h>

#include "window_rules/unread_count.hpp"

namespace verdanta::shell::gtk {

// Shows the sum of the windows' unread counts on the desktop's launcher entry for the program's
// desktop file, as docks and task bars read it from the session bus. The bus connection is the
// program's own, opened when a count first changes, and its end never ends the program; without
// a session bus nothing is shown. UI thread only.
class LauncherEntry {
 public:
  // An empty application id shows nothing.
  explicit LauncherEntry(std::string application_id);
  LauncherEntry(const LauncherEntry&) = delete;
  LauncherEntry& operator=(const LauncherEntry&) = delete;
  // Sends what is still queued, then closes the connection.
  ~LauncherEntry();

  void set(const std::string& label, std::int64_t count);
  // A closed window's count goes with it.
  void forget(std::string_view label);

 private:
  void show_total();

  std::string app_uri_;
  window_rules::UnreadTotal total_;
  GDBusConnection* bus_ = nullptr;
  bool tried_ = false;
};

}  // namespace verdanta::shell::gtk
