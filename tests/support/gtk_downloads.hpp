#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <vector>

namespace verdanta::test {

// The title of the shell's save dialog for downloads.
inline constexpr auto kSaveDialogTitle = "Download speichern";

// Gives this process a home of its own with a download folder (and XDG config and data folders);
// call it in main(), before GLib first reads the XDG folders. Should a download slip through
// silently, it lands there too. The second removes it again.
void make_download_desktop();
void remove_download_desktop();
std::filesystem::path download_folder();
// The names in the download folder, sorted.
std::vector<std::string> downloaded_files();

// The visible save dialog, or nullptr.
GtkFileChooser* save_dialog();
// The folder a file chooser shows; empty until it has one.
std::filesystem::path current_folder(GtkFileChooser* dialog);

// A real input event, as GTK delivers it to a widget.
void deliver(GtkWidget* widget, GdkEvent* event);
// A pointer click into the widget: the user's own input, after which a page may ask.
void click_with_pointer(GtkWidget* widget);

}  // namespace verdanta::test
