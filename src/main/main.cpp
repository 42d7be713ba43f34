#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "check/system_server_check.hpp"
#include "main/command_line.hpp"
#include "main/diagnostics.hpp"
#include "main/start_up.hpp"
#include "profiles/policy_reading.hpp"

int main(int argc, char** argv) {
  // System error texts follow the user's language, also in the diagnostics that start no GTK.
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  auto line = verdanta::parse_command_line(arguments);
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
      auto result = verdanta::check::make_server_check()->run(line->address);
      if (!result) {
        std::cerr << result.error() << '\n';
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
