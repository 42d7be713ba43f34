#include "gtk_downloads.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "gtk_windows.hpp"

namespace verdanta::test {
namespace {

namespace fs = std::filesystem;

fs::path desktop;

}  // namespace

void make_download_desktop() {
  char pattern[] = "/tmp/verdanta-downloads-XXXXXX";
  desktop = mkdtemp(pattern);
  fs::create_directories(download_folder());
  fs::create_directories(desktop / "config");
  std::ofstream(desktop / "config" / "user-dirs.dirs")
      << "XDG_DOWNLOAD_DIR=\"" << download_folder().string() << "\"\n";
  setenv("HOME", (desktop / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (desktop / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (desktop / "data").c_str(), 1);
}

void remove_download_desktop() {
  std::error_code ignored;
  fs::remove_all(desktop, ignored);
}

fs::path download_folder() {
  return desktop / "home" / "Herunterladen";
}

std::vector<std::string> downloaded_files() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(download_folder())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

GtkFileChooser* save_dialog() {
  GtkWindow* window = visible_window([](GtkWindow* w) {
    const char* title = gtk_window_get_title(w);
    return GTK_IS_FILE_CHOOSER(w) && title != nullptr && std::string(title) == kSaveDialogTitle;
  });
  return window != nullptr ? GTK_FILE_CHOOSER(window) : nullptr;
}

fs::path current_folder(GtkFileChooser* dialog) {
  GFile* folder = gtk_file_chooser_get_current_folder_file(dialog);
  char* path = folder != nullptr ? g_file_get_path(folder) : nullptr;
  fs::path result = path != nullptr ? path : "";
  g_free(path);
  g_clear_object(&folder);
  return result;
}

void deliver(GtkWidget* widget, GdkEvent* event) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  gdk_event_set_device(event, event->type == GDK_KEY_PRESS ? gdk_seat_get_keyboard(seat)
                                                           : gdk_seat_get_pointer(seat));
  gtk_widget_event(widget, event);
  gdk_event_free(event);
}

void click_with_pointer(GtkWidget* widget) {
  for (const auto type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->button.button = 1;
    event->button.x = 2;
    event->button.y = 2;
    event->button.time = GDK_CURRENT_TIME;
    deliver(widget, event);
  }
}

}  // namespace verdanta::test
