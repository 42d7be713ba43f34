#include <windows.h>
// After windows.h, which it needs.
#include <shobjidl.h>

#include <iostream>
#include <memory>

#include "backends/win32/missing_runtime_dialog.hpp"
#include "backends/win32/win32_shell.hpp"
#include "base/config.hpp"
#include "check/system_server_check.hpp"
#include "commands/browser_data_cleanup.hpp"
#include "main/app_loading.hpp"
#include "main/bridge_calls.hpp"
#include "main/embedded_assets.hpp"
#include "main/start_up.hpp"
#include "pages/embedded_pages.hpp"
#include "platform/app_folders.hpp"
#include "platform/windows/single_instance.hpp"
#include "platform/windows/wide_text.hpp"
#include "state/app_state.hpp"
#include "window_rules/selection_window.hpp"

namespace verdanta {
namespace {

constexpr std::string_view kWindowStateFileName = ".window-state.json";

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

// Everything the commands reach; built by the set-up, before any page can call.
struct Running {
  std::unique_ptr<AppState> state;
  std::unique_ptr<commands::BrowserDataCleanup> cleanup;
  std::unique_ptr<check::ServerCheck> check;
};

// Set-up on the UI thread: what the program keeps, then the selection window.
Result<void> set_up(shell::Shell& shell, Running& running) {
  auto loaded = load_app();
  if (!loaded) {
    return fail(loaded.error());
  }
  const auto data_folder = loaded->data_folder;
  running.state = std::move(loaded).value().state;
  running.cleanup = std::make_unique<commands::BrowserDataCleanup>(*running.state);
  running.check = check::make_server_check();
  return window_rules::show_selection_window(shell, data_folder);
}

}  // namespace

int run_client(const CommandLine&, const std::vector<std::string>&) {
  const std::string id(config::kApplicationId);
  auto instance =
      platform::SingleInstance::claim(std::wstring(id.begin(), id.end()), hand_over_message());
  if (!instance) {
    return start_failure(instance.error());
  }
  if (!*instance) {
    return 0;  // handed over to the running process
  }
  // The system groups the windows and notifications under the application id, the one the
  // installer's Start-menu shortcut carries, however the program was started. Without it they
  // only fall under an id derived from the program's path.
  (void)SetCurrentProcessExplicitAppUserModelID(std::wstring(id.begin(), id.end()).c_str());
  auto loader = shell::win32::WebView2Loader::load();
  if (!loader) {
    return start_failure(loader.error());
  }
  auto roaming = platform::roaming_folder();
  if (!roaming) {
    return start_failure(roaming.error());
  }

  // Declared before the shell, so that the shell and its task runtime go first.
  Running running;
  shell::Shell* commands_shell = nullptr;
  shell::win32::Win32ShellOptions options;
  options.find_asset = embedded_page;
  options.content_security_policy = std::string(pages::content_security_policy());
  options.window_state_file = *roaming / kWindowStateFileName;
  options.bridge_handler = [&running, &commands_shell](const std::string& caller_label,
                                                       const std::string& call_json) {
    commands::Context context{*running.state, *commands_shell, *running.check, *running.cleanup,
                              caller_label};
    return answer_bridge_call(call_json, context);
  };
  auto shell = shell::win32::Win32Shell::create(*loader, shell::win32::show_missing_runtime_dialog,
                                                std::move(options));
  if (!shell) {
    return start_failure(shell.error());
  }
  shell::win32::Win32Shell& win32_shell = **shell;
  commands_shell = &win32_shell;
  // A later start brings the selection window forward, from the task runtime.
  if (auto local = platform::local_data_folder()) {
    instance.value()->listen([&win32_shell, data_folder = *local] {
      window_rules::show_selection_window_later(win32_shell, data_folder);
    });
  }
  auto ran = win32_shell.run([&] { return set_up(win32_shell, running); });
  instance.value().reset();  // stops the listener, which uses the shell
  if (!ran) {
    return start_failure(ran.error());
  }
  return 0;
}

}  // namespace verdanta
