#include <windows.h>

#include <iostream>
#include <memory>

#include "base/config.hpp"
#include "main/app_loading.hpp"
#include "main/start_up.hpp"
#include "platform/app_folders.hpp"
#include "platform/windows/wide_text.hpp"
#include "shell/win32/missing_runtime_dialog.hpp"
#include "shell/win32/single_instance.hpp"
#include "shell/win32/win32_shell.hpp"
#include "windows/selection_window.hpp"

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

// Set-up on the UI thread: what the program keeps, then the selection window.
Result<void> set_up(shell::Shell& shell, std::unique_ptr<AppState>& state) {
  auto loaded = load_app();
  if (!loaded) {
    return fail(loaded.error());
  }
  const auto data_folder = loaded->data_folder;
  state = std::move(loaded).value().state;
  return windows::show_selection_window(shell, data_folder);
}

}  // namespace

int run_client(const CommandLine&, const std::vector<std::string>&) {
  const std::string id(config::kApplicationId);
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
  // Declared before the shell, so that the shell and its task runtime go first.
  std::unique_ptr<AppState> state;
  auto shell = shell::win32::Win32Shell::create(*loader, shell::win32::show_missing_runtime_dialog);
  if (!shell) {
    return start_failure(shell.error());
  }
  shell::win32::Win32Shell& win32_shell = **shell;
  // A later start brings the selection window forward, from the task runtime.
  if (auto local = platform::local_data_folder()) {
    instance.value()->listen([&win32_shell, data_folder = *local] {
      windows::show_selection_window_later(win32_shell, data_folder);
    });
  }
  auto ran = win32_shell.run([&] { return set_up(win32_shell, state); });
  instance.value().reset();  // stops the listener, which uses the shell
  if (!ran) {
    return start_failure(ran.error());
  }
  return 0;
}

}  // namespace verdanta
