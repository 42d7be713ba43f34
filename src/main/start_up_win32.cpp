#include <iostream>

#include "main/start_up.hpp"
#include "shell/win32/missing_runtime_dialog.hpp"
#include "shell/win32/webview2_loader.hpp"

namespace verdanta {
namespace {

int start_failure(const std::string& detail) {
  std::cerr << "Verdanta konnte nicht gestartet werden: " << detail << '\n';
  return 1;
}

}  // namespace

int run_client(const CommandLine&, const std::vector<std::string>&) {
  auto loader = shell::win32::WebView2Loader::load();
  if (!loader) {
    return start_failure(loader.error());
  }
  // Without a runtime no web view can be made, so the selection window cannot be created: the
  // user learns why from the dialog, the error output from the failure.
  if (auto version = loader->runtime_version(); !version) {
    shell::win32::show_missing_runtime_dialog();
    return start_failure("Das Fenster konnte nicht geöffnet werden: " + version.error());
  }
  return start_failure(
      "Das Fenster konnte nicht geöffnet werden: Die Fenster mit WebView2 sind in dieser Fassung "
      "noch nicht enthalten.");
}

}  // namespace verdanta
