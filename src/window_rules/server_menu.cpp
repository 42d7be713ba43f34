#include "window_rules/server_menu.hpp"

#include "base/asset_origin.hpp"
#include "window_rules/selection_window.hpp"

namespace verdanta::window_rules {

// On the offline page "reload" means "try the server again", which its retry link does (and
// which does nothing while the page has no server to name); anywhere else it reloads the page.
// The asset origin is recognised by scheme and host, as everywhere else.
std::string reload_script() {
  return "(location.protocol === '" + std::string(kAssetScheme) + ":' && location.hostname === '" +
         std::string(kAssetHost) +
         "' && location.pathname === '/offline.html')"
         " ? document.getElementById('retry').click() : location.reload()";
}

shell::Menu server_menu() {
  return shell::Menu{"Server",
                     {{"selector", "Serverauswahl öffnen"}, {"reload", "Seite neu laden"}}};
}

shell::Menu view_menu() {
  return shell::Menu{"Ansicht",
                     {{"find", "Suchen …"},
                      {"print", "Drucken …"},
                      {"zoom_in", "Vergrößern"},
                      {"zoom_out", "Verkleinern"},
                      {"zoom_normal", "Originalgröße"}}};
}

void run_server_menu_item(shell::Shell& shell, const std::filesystem::path& data_folder,
                          const std::string& label, const std::string& item_id) {
  if (item_id == "reload") {
    // A window that is gone by now has nothing to reload.
    (void)shell.evaluate_script(label, reload_script());
  } else if (item_id == "selector") {
    show_selection_window_later(shell, data_folder);
  }
}

}  // namespace verdanta::window_rules
