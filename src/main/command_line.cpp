#include "main/command_line.hpp"

namespace verdanta {

Result<CommandLine> parse_command_line(std::span<const std::string> arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--print-policy") {
      line.mode = CommandLine::Mode::print_policy;
    } else if (argument == "--check-server") {
      if (i + 1 == arguments.size()) {
        return fail("--check-server braucht eine Adresse.");
      }
      line.mode = CommandLine::Mode::check_server;
      line.address = arguments[++i];
    } else if (argument == "--automation") {
      line.automation = true;
    }
  }
  return line;
}

}  // namespace verdanta
