#pragma once

#include <filesystem>
#include <string>

#include "shell/shell.hpp"

namespace verdanta::window_rules {

// The menu "Server" of every server window: "Serverauswahl öffnen" (`selector`) and
// "Seite neu laden" (`reload`).
shell::Menu server_menu();

// The menu "Ansicht" of a server window's browser keys, for those who look for them rather than
// know them: "Suchen …" (`find`), "Drucken …" (`print`), "Vergrößern" (`zoom_in`), "Verkleinern"
// (`zoom_out`) and "Originalgröße" (`zoom_normal`). The backend runs each as its key does and
// shows the key beside it.
shell::Menu view_menu();

// The one script behind every reload of a server window: on the offline page it tries the
// server again, anywhere else it reloads the page.
std::string reload_script();

// Runs a menu item of the server window `label` on the UI thread and returns at once: `reload`
// hands one script to the web view, `selector` shows the selection window from a runtime task.
void run_server_menu_item(shell::Shell& shell, const std::filesystem::path& data_folder,
                          const std::string& label, const std::string& item_id);

}  // namespace verdanta::window_rules
