#include "backends/gtk/reconnect_signals.hpp"

#include <utility>
#include <vector>

namespace verdanta::shell::gtk {
namespace {

// What the connection's completion needs: the watcher, which is gone once the cancellable is
// cancelled.
struct Connecting {
  ReconnectSignals* signals;
  GCancellable* cancellable;
};

}  // namespace

ReconnectSignals::~ReconnectSignals() {
  if (network_handler_ != 0) {
    g_signal_handler_disconnect(monitor_, network_handler_);
  }
  if (cancellable_ != nullptr) {
    g_cancellable_cancel(cancellable_);
    g_clear_object(&cancellable_);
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
  listeners_.emplace(next_id_, std::move(listener));
  return next_id_++;
}

void ReconnectSignals::remove(unsigned id) {
  listeners_.erase(id);
}

void ReconnectSignals::start() {
  started_ = true;
  monitor_ = g_network_monitor_get_default();
  network_handler_ =
      g_signal_connect(monitor_, "network-changed", G_CALLBACK(on_network_changed), this);
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (address == nullptr) {
    g_error_free(error);
    return;  // no system bus: the network and the focus still bring windows back
  }
  cancellable_ = g_cancellable_new();
  g_dbus_connection_new_for_address(
      address,
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable_, on_system_bus,
      new Connecting{this, G_CANCELLABLE(g_object_ref(cancellable_))});
  g_free(address);
}

// A listener may remove itself or others while it is told.
void ReconnectSignals::tell() {
  std::vector<unsigned> ids;
  for (const auto& [id, listener] : listeners_) {
    ids.push_back(id);
  }
  for (const unsigned id : ids) {
    if (auto it = listeners_.find(id); it != listeners_.end()) {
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

void ReconnectSignals::on_system_bus(GObject*, GAsyncResult* result, gpointer data) {
  auto* connecting = static_cast<Connecting*>(data);
  const bool gone = g_cancellable_is_cancelled(connecting->cancellable);
  ReconnectSignals* self = connecting->signals;
  g_object_unref(connecting->cancellable);
  delete connecting;
  GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, nullptr);
  if (bus == nullptr) {
    return;
  }
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  if (gone) {
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return;
  }
  g_clear_object(&self->cancellable_);
  self->system_bus_ = bus;
  self->sleep_subscription_ = g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
      "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_sleep, self, nullptr);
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
