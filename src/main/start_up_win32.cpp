#include <windows.h>

#include <iostream>
#include <memory>

#include "main/start_up.hpp"
#include "platform/app_folders.hpp"
#include "platform/windows/wide_text.hpp"
#include "shell/win32/missing_runtime_dialog.hpp"
#include "shell/win32/single_instance.hpp"
#include "shell/win32/webview2_loader.hpp"

namespace verdanta {
namespace {

int start_failure(const std::string& detail) {
  std::cerr << "Verdanta konnte nicht gestartet werden: " << detail << '\n';
  return 1;
}

// What a later start hands to the first process: its command line and working folder.
std::string hand_over_message() {
  std::wstring folder(MAX_PATH, L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  return platform::utf8_from_wide(GetCommandLineW()) + '\n' + platform::utf8_from_wide(folder);
}

// Creating the selection window: for now only as far as the WebView2 runtime.
Result<void> show_selection_window(const shell::win32::WebView2Loader& loader) {
  if (auto version = loader.runtime_version(); !version) {
    return fail("Das Fenster konnte nicht geöffnet werden: " + version.error());
  }
  return fail(
      "Das Fenster konnte nicht geöffnet werden: Die Fenster mit WebView2 sind in dieser Fassung "
      "noch nicht enthalten.");
}

}  // namespace

int run_client(const CommandLine&, const std::vector<std::string>&) {
  const std::string id(platform::kApplicationId);
  auto instance =
      shell::win32::SingleInstance::claim(std::wstring(id.begin(), id.end()), hand_over_message());
  if (!instance) {
    return start_failure(instance.error());
  }
  if (!*instance) {
    return 0;  // handed over to the running process
  }
  auto loader = shell::win32::WebView2Loader::load();
  if (!loader) {
    return start_failure(loader.error());
  }
  // A later start brings the selection window forward; a failure only reaches the error output.
  (*instance)->listen([&loader] {
    if (Result<void> shown = show_selection_window(*loader); !shown) {
      std::cerr << shown.error() << std::endl;
    }
  });
  // Without a runtime no web view can be made: the user learns why from the dialog, the error
  // output from the failed start.
  Result<void> shown = show_selection_window(*loader);
  if (!shown && !loader->runtime_version()) {
    shell::win32::show_missing_runtime_dialog();
  }
  instance.value().reset();  // stops the listener, which uses the loader
  return start_failure(shown.error());
}

}  // namespace verdanta
