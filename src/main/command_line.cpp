/*
 * Walks the arguments once from left to right and folds them into one CommandLine. A later mode
 * switch overrides an earlier one, while automation is kept beside the mode.
 */
#include "main/command_line.hpp"

namespace verdanta {

Result<CommandLine> parse_command_line(std::span<const std::string> arguments,
                                       bool automation_built_in) {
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
      // The next argument is taken whatever it looks like: `--check-server --print-policy` checks
      // the address "--print-policy" and does not print the policy.
      line.address = arguments[++i];
    } else if (argument == "--automation") {
      if (!automation_built_in) {
        return fail(
            "Dieses Verdanta lässt sich nicht fernsteuern: --automation gibt es nur im "
            "Testbau.");
      }
      line.automation = true;
    }
  }
  return line;
}

}  // namespace verdanta
