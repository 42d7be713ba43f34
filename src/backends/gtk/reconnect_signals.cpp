/*
 * Runs its listeners when the network becomes available or the machine has woken. The first add()
 * starts both watches, whose callbacks filter their news and pass it to tell(). Removing the last
 * listener does not stop them: they hold a bare pointer to the object until the destructor
 * disconnects them.
 */
#include "backends/gtk/reconnect_signals.hpp"

#include <utility>
#include <vector>

#include "backends/gtk/own_bus.hpp"

namespace verdanta::shell::gtk {

ReconnectSignals::~ReconnectSignals() {
  if (network_handler_ != 0) {
    g_signal_handler_disconnect(monitor_, network_handler_);
  }
  if (system_bus_ != nullptr) {
    g_dbus_connection_signal_unsubscribe(system_bus_, sleep_subscription_);
    g_dbus_connection_close_sync(system_bus_, nullptr, nullptr);
    g_clear_object(&system_bus_);
  }
}

unsigned ReconnectSignals::add(Listener listener) {
  if (!started_) {
    start();
  }
  // Ids count up and remove() does not free them, so an id that tell() has collected cannot come
  // to mean a newer listener.
  listeners_.emplace(next_id_, std::move(listener));
  return next_id_++;
}

void ReconnectSignals::remove(unsigned id) {
  listeners_.erase(id);
}

void ReconnectSignals::start() {
  // Stays set even when there is no system bus, so that a later add() does not connect the network
  // handler twice.
  started_ = true;
  monitor_ = g_network_monitor_get_default();
  network_handler_ =
      g_signal_connect(monitor_, "network-changed", G_CALLBACK(on_network_changed), this);
  system_bus_ = connect_own_bus(G_BUS_TYPE_SYSTEM);
  if (system_bus_ == nullptr) {
    return;  // no system bus: the network and the focus still bring windows back
  }
  sleep_subscription_ = g_dbus_connection_signal_subscribe(
      system_bus_, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
      "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_sleep, this, nullptr);
}

// A listener may remove itself or others while it is told.
void ReconnectSignals::tell() {
  // Ids are collected first because erasing during the walk would break the iterator. With 1, 2
  // and 3 listed, if 1 removes 2, the lookup skips 2 and 3 still runs.
  std::vector<unsigned> ids;
  for (const auto& [id, listener] : listeners_) {
    ids.push_back(id);
  }
  for (const unsigned id : ids) {
    if (auto it = listeners_.find(id); it != listeners_.end()) {
      // The copy keeps the function alive if the listener removes itself while running.
      Listener listener = it->second;
      listener();
    }
  }
}

void ReconnectSignals::on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) {
  if (available) {
    static_cast<ReconnectSignals*>(self)->tell();
  }
}

void ReconnectSignals::on_sleep(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar*, GVariant* parameters, gpointer self) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
    return;
  }
  gboolean going_to_sleep = TRUE;
  g_variant_get(parameters, "(b)", &going_to_sleep);
  if (!going_to_sleep) {
    static_cast<ReconnectSignals*>(self)->tell();
  }
}

}  // namespace verdanta::shell::gtk
