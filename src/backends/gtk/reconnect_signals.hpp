#pragma once

#include <functional>
#include <map>

#include <gio/gio.h>

namespace verdanta::shell::gtk {

// The system's news that a server may answer again: the network came back (GNetworkMonitor) or
// the machine woke from sleep (logind's PrepareForSleep(false) on the system bus, where there is
// one). Watches only while someone listens, from the first listener on. The system bus
// connection is the program's own, and its end never ends the program. UI thread only.
class ReconnectSignals {
 public:
  using Listener = std::function<void()>;

  ReconnectSignals() = default;
  ReconnectSignals(const ReconnectSignals&) = delete;
  ReconnectSignals& operator=(const ReconnectSignals&) = delete;
  ~ReconnectSignals();

  // Returns the id for `remove`.
  unsigned add(Listener listener);
  void remove(unsigned id);

 private:
  void start();
  void tell();
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);
  static void on_sleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer self);

  std::map<unsigned, Listener> listeners_;
  unsigned next_id_ = 1;
  bool started_ = false;
  GNetworkMonitor* monitor_ = nullptr;  // the process's default, not ours
  gulong network_handler_ = 0;
  GDBusConnection* system_bus_ = nullptr;
  guint sleep_subscription_ = 0;
};

}  // namespace verdanta::shell::gtk
