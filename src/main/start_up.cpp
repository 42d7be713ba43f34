#include "main/start_up.hpp"

#include <iostream>
#include <memory>
#include <optional>

#include "base/result.hpp"
#include "check/system_server_check.hpp"
#include "commands/browser_data_cleanup.hpp"
#include "commands/open_link.hpp"
#include "main/app_loading.hpp"
#include "main/bridge_calls.hpp"
#include "main/program_shell.hpp"
#include "main/start_up_trace.hpp"
#include "platform/app_folders.hpp"
#include "state/app_state.hpp"
#include "window_rules/selection_window.hpp"
#include "window_rules/sign_in_sites.hpp"

namespace verdanta {
namespace {

constexpr std::string_view kWindowStateFileName = ".window-state.json";

// Everything the commands reach; built by the set-up, before any page can call.
struct Running {
  std::unique_ptr<AppState> state;
  std::unique_ptr<commands::BrowserDataCleanup> cleanup;
  std::unique_ptr<check::ServerCheck> check;
};

int start_failure(const std::string& detail) {
  std::cerr << "Verdanta konnte nicht gestartet werden: " << detail << '\n';
  return 1;
}

// Opens an address from the command line or a later start, from the command runtime; for the
// UI thread, which must not wait for itself. A refusal is written to the standard error stream.
void open_link_later(shell::ProgramShell& shell, Running& running, std::string address) {
  shell.spawn([&shell, &running, address = std::move(address)] {
    commands::Context context{*running.state, shell, *running.check, *running.cleanup, ""};
    if (auto opened = commands::open_link(context, address); !opened) {
      std::cerr << opened.error() << '\n';
    }
  });
}

// Set-up on the UI thread: folders, profiles, policy, start values, state, selection window.
Result<void> set_up(shell::ProgramShell& shell, Running& running,
                    const std::optional<std::string>& open_address) {
  auto loaded = load_app();
  if (!loaded) {
    return fail(loaded.error());
  }
  trace_start_up("profiles and policy");
  const auto local = loaded->data_folder;
  running.state = std::move(loaded).value().state;
  running.cleanup = std::make_unique<commands::BrowserDataCleanup>(*running.state);
  running.check = check::make_server_check();
  trace_start_up("commands");
  {
    auto store = running.state->lock_store();
    shell.limit_negotiate_to(window_rules::negotiate_origins(
        store->profiles, running.state->policy(), running.state->data_folder()));
  }
  // An address to open outranks the one profile that would open by itself.
  if (open_address) {
    (void)running.state->take_auto_open();
  }

  if (auto shown = window_rules::show_selection_window(shell, local); !shown) {
    return shown;
  }
  trace_start_up("selection window shown");
  if (open_address) {
    open_link_later(shell, running, *open_address);
  }
  // A later start brings the selection window forward, or opens the address it brought, from
  // the command runtime.
  const auto data_folder = local;
  shell.receive_hand_overs([&shell, &running, data_folder](std::optional<std::string> address) {
    if (address) {
      open_link_later(shell, running, std::move(*address));
    } else {
      window_rules::show_selection_window_later(shell, data_folder);
    }
  });
  return {};
}

}  // namespace

int run_client(const CommandLine& line, const std::vector<std::string>& command_line) {
  trace_start_up("start");
  auto instance = claim_first_instance(command_line, line.open_address);
  if (!instance) {
    return start_failure(instance.error());
  }
  if (*instance == nullptr) {
    return 0;  // handed over to the running process
  }
  trace_start_up("single instance");
  auto roaming = platform::roaming_folder();
  if (!roaming) {
    return start_failure(roaming.error());
  }

  // Declared before the shell, so that they outlive it: the commands it runs reach them.
  Running running;
  auto shell = (*instance)->make_shell(*roaming / kWindowStateFileName, line.automation);
  if (!shell) {
    return start_failure(shell.error());
  }
  shell::ProgramShell& program_shell = **shell;
  trace_start_up("shell");
  program_shell.set_bridge_handler(
      [&running, &program_shell](const std::string& caller_label, const std::string& call_json) {
        commands::Context context{*running.state, program_shell, *running.check, *running.cleanup,
                                  caller_label};
        return answer_bridge_call(call_json, context);
      });
  auto ran = program_shell.run([&] { return set_up(program_shell, running, line.open_address); });
  if (!ran) {
    return start_failure(ran.error());
  }
  // The shell has quit, its commands finished; it goes first, then the clean-up stops its
  // threads (what they left stays pending for the next start), then the state, and last the
  // hold on the single instance.
  return 0;
}

}  // namespace verdanta
