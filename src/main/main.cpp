#include <clocale>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "check/system_server_check.hpp"
#include "main/command_line.hpp"
#include "main/diagnostics.hpp"
#include "main/start_up.hpp"
#include "platform/private_folder.hpp"
#include "platform/program_arguments.hpp"
#include "profiles/policy_reading.hpp"

// Only the build tree's test variant lets WebKitWebDriver drive the selection window; the
// program that is installed has no way to switch it on.
#ifdef VERDANTA_AUTOMATION_BUILT_IN
constexpr bool kAutomationBuiltIn = true;
#else
constexpr bool kAutomationBuiltIn = false;
#endif

int main(int argc, char** argv) {
  // Before anything is written: the profiles, cookies and window state are the user's alone,
  // also for what the web engine's own processes write.
  verdanta::platform::keep_new_files_private();
  // System error texts follow the user's language, also in the diagnostics that start no GTK.
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> arguments = verdanta::platform::program_arguments(argc, argv);
  auto line = verdanta::parse_command_line(arguments, kAutomationBuiltIn);
  if (!line) {
    std::cerr << line.error() << '\n';
    return 2;
  }
  switch (line->mode) {
    // The two diagnostics need no display and leave a running client alone.
    case verdanta::CommandLine::Mode::print_policy:
      std::cout << verdanta::policy_json(verdanta::profiles::read_machine_policy()) << '\n';
      return 0;
    case verdanta::CommandLine::Mode::check_server: {
      std::optional<verdanta::check::TlsFailure> tls;
      auto result = verdanta::check::diagnose_server(line->address, tls);
      if (!result) {
        std::cerr << result.error() << '\n';
        if (tls) {
          std::cerr << verdanta::tls_failure_text(*tls);
        }
        return 1;
      }
      std::cout << verdanta::check_result_json(*result) << '\n';
      return 0;
    }
    case verdanta::CommandLine::Mode::client:
      break;
  }
  return verdanta::run_client(*line, arguments);
}
