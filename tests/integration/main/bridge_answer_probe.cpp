// The answers the Linux program gives to the selection page's calls, for a fixture of saved
// profiles, without a display: the same loading and the same bridge calls as the program, on the
// in-memory shell with the selection window open. Reads one call (`{command, args}` as the page
// sends it) a line from stdin and writes its answer a line: {"ok":…} or {"error":…}. The Windows
// suite compares what the Windows program answers with this.
// Usage: bridge_answer_probe CA.pem   (the folders come from XDG_CONFIG_HOME and XDG_DATA_HOME)
#include <iostream>
#include <memory>
#include <string>

#include "check/curl_transport.hpp"
#include "check/http_server_check.hpp"
#include "commands/browser_data_cleanup.hpp"
#include "fake_shell/fake_shell.hpp"
#include "main/app_loading.hpp"
#include "main/bridge_calls.hpp"
#include "window_rules/selection_window.hpp"

int main(int argc, char** argv) {
  using namespace verdanta;
  if (argc != 2) {
    std::cerr << "usage: bridge_answer_probe CA.pem\n";
    return 2;
  }
  auto loaded = load_app();
  if (!loaded) {
    std::cerr << loaded.error() << '\n';
    return 1;
  }
  shell::FakeShell shell;
  if (auto shown = window_rules::show_selection_window(shell, loaded->data_folder); !shown) {
    std::cerr << shown.error() << '\n';
    return 1;
  }
  commands::BrowserDataCleanup cleanup(*loaded->state);
  const check::HttpServerCheck check(
      std::make_shared<const check::CurlTransport>(check::TransportTestSetup{argv[1], {}}));
  for (std::string call; std::getline(std::cin, call);) {
    commands::Context context{*loaded->state, shell, check, cleanup, "selector"};
    const shell::BridgeAnswer answer = answer_bridge_call(call, context);
    std::cout << (answer.ok ? R"({"ok":)" : R"({"error":)") << answer.value_json << "}\n"
              << std::flush;
  }
  return 0;
}
