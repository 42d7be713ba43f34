#include "backends/gtk/launcher_entry.hpp"

#include <utility>

namespace verdanta::shell::gtk {
namespace {

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kPath = "/org/verdanta/Desktop/LauncherEntry";

// What the connection's completion needs: the entry, which is gone once the cancellable is
// cancelled.
struct Connecting {
  LauncherEntry* entry;
  GCancellable* cancellable;
};

}  // namespace

LauncherEntry::LauncherEntry(std::string application_id)
    : app_uri_(application_id.empty() ? "" : "application://" + application_id + ".desktop") {}

LauncherEntry::~LauncherEntry() {
  if (cancellable_ != nullptr) {
    g_cancellable_cancel(cancellable_);
    g_clear_object(&cancellable_);
  }
  if (bus_ != nullptr) {
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_clear_object(&bus_);
  }
}

void LauncherEntry::set(const std::string& label, std::int64_t count) {
  if (total_.set(label, count)) {
    show_total();
  }
}

void LauncherEntry::forget(std::string_view label) {
  if (total_.forget(label)) {
    show_total();
  }
}

void LauncherEntry::show_total() {
  if (app_uri_.empty()) {
    return;
  }
  if (bus_ == nullptr) {
    if (connecting_) {
      return;  // the total goes out once connected
    }
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address == nullptr) {
      g_error_free(error);
      app_uri_.clear();  // no session bus: nobody to tell
      return;
    }
    connecting_ = true;
    cancellable_ = g_cancellable_new();
    // A connection of our own: the shared one ends the program when the bus goes away.
    g_dbus_connection_new_for_address(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable_, on_connected,
        new Connecting{this, G_CANCELLABLE(g_object_ref(cancellable_))});
    g_free(address);
    return;
  }
  const std::int64_t total = total_.total();
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(total));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(total > 0));
  g_dbus_connection_emit_signal(bus_, nullptr, kPath, kInterface, "Update",
                                g_variant_new("(sa{sv})", app_uri_.c_str(), &properties), nullptr);
}

void LauncherEntry::on_connected(GObject*, GAsyncResult* result, gpointer data) {
  auto* connecting = static_cast<Connecting*>(data);
  const bool gone = g_cancellable_is_cancelled(connecting->cancellable);
  LauncherEntry* self = connecting->entry;
  g_object_unref(connecting->cancellable);
  delete connecting;
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
  if (bus != nullptr) {
    g_dbus_connection_set_exit_on_close(bus, FALSE);
  }
  if (gone) {
    g_clear_error(&error);
    if (bus != nullptr) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    return;
  }
  self->connecting_ = false;
  g_clear_object(&self->cancellable_);
  if (bus == nullptr) {
    g_error_free(error);
    self->app_uri_.clear();
    return;
  }
  self->bus_ = bus;
  self->show_total();
}

}  // namespace verdanta::shell::gtk
