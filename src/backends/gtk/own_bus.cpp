#include "backends/gtk/own_bus.hpp"

namespace verdanta::shell::gtk {

GDBusConnection* connect_own_bus(GBusType type) {
  gchar* address = g_dbus_address_get_for_bus_sync(type, nullptr, nullptr);
  if (address == nullptr) {
    return nullptr;
  }
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(address);
  if (bus != nullptr) {
    g_dbus_connection_set_exit_on_close(bus, FALSE);
  }
  return bus;
}

}  // namespace verdanta::shell::gtk
