#include "backends/gtk/launcher_entry.hpp"

#include "backends/gtk/own_bus.hpp"

namespace verdanta::shell::gtk {
namespace {

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kPath = "/org/verdanta/Desktop/LauncherEntry";

}  // namespace

LauncherEntry::LauncherEntry(std::string application_id)
    : app_uri_(application_id.empty() ? "" : "application://" + application_id + ".desktop") {}

LauncherEntry::~LauncherEntry() {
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
  if (bus_ == nullptr && !tried_) {
    tried_ = true;
    bus_ = connect_own_bus(G_BUS_TYPE_SESSION);
  }
  if (bus_ == nullptr) {
    return;  // nobody to tell
  }
  const std::int64_t total = total_.total();
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(total));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(total > 0));
  g_dbus_connection_emit_signal(bus_, nullptr, kPath, kInterface, "Update",
                                g_variant_new("(sa{sv})", app_uri_.c_str(), &properties), nullptr);
}

}  // namespace verdanta::shell::gtk
