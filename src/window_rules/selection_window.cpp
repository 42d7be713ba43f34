/*
 * Builds, shows and confines the window that loads its page from the asset origin.
 * show_selection_window reuses the window with the fixed label or creates one from
 * selection_window_settings, whose navigation hook asks selection_window_allows.
 * show_selection_window_later takes the same path in a spawned task.
 */
#include "window_rules/selection_window.hpp"

#include <iostream>
#include <utility>

#include "base/asset_origin.hpp"
#include "url/url.hpp"
#include "window_rules/asset_address.hpp"
#include "window_rules/window_failure.hpp"

namespace verdanta::window_rules {

shell::WindowSettings selection_window_settings(const std::filesystem::path& data_folder) {
  shell::WindowSettings settings;
  settings.label = kSelectionWindowLabel;
  settings.title = "Verdanta \u2013 Serverauswahl";
  settings.address = std::string(kAssetOrigin) + "/index.html";
  settings.width = 620;
  settings.height = 760;
  settings.min_width = 420;
  settings.min_height = 520;
  settings.data_folder = data_folder / "selector";
  settings.command_bridge = true;
  settings.hooks.allow_navigation = [](const shell::Navigation& navigation) {
    return selection_window_allows(navigation.address);
  };
  return settings;
}

bool selection_window_allows(const std::string& address) {
  const auto parsed = url::parse(address);
  return parsed && is_asset_address(*parsed);
}

Result<void> show_selection_window(shell::Shell& shell, const std::filesystem::path& data_folder) {
  // The label is the window's identity: looking for it first keeps a later call from creating a
  // second window under the same label.
  if (shell.has_window(kSelectionWindowLabel)) {
    shell.show_window(kSelectionWindowLabel);
    return {};
  }
  if (auto created = shell.create_window(selection_window_settings(data_folder)); !created) {
    return window_failure(created.error());
  }
  return {};
}

void show_selection_window_later(shell::Shell& shell, std::filesystem::path data_folder) {
  // The task refers to shell, which must outlive it, but owns the path, since the parameter is
  // gone once this function returns.
  shell.spawn([&shell, data_folder = std::move(data_folder)] {
    if (auto shown = show_selection_window(shell, data_folder); !shown) {
      // The caller has already moved on, so the error cannot be returned to it.
      std::cerr << shown.error() << '\n';
    }
  });
}

}  // namespace verdanta::window_rules
