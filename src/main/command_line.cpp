/*
 * Walks the arguments once from left to right and fills a CommandLine that starts out in client
 * mode. The first argument it cannot accept ends the walk with a German sentence, which main
 * prints before it exits with 2.
 */
#include "main/command_line.hpp"

#include "window_rules/link_address.hpp"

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
      // Takes the next argument whatever it looks like and steps over it, so that the loop does
      // not read it again as an address to open: for `--check-server a.example`, i goes from 0 to
      // 1 here.
      line.address = arguments[++i];
    } else if (argument == "--automation") {
      if (!automation_built_in) {
        return fail(
            "Dieses Verdanta lässt sich nicht fernsteuern: --automation gibt es nur im "
            "Testbau.");
      }
      line.automation = true;
    } else if (!argument.starts_with('-')) {
      if (line.open_address) {
        return fail("Verdanta öffnet nur eine Adresse auf einmal.");
      }
      auto address = window_rules::link_address(argument);
      if (!address) {
        return fail(address.error());
      }
      line.open_address = std::move(address).value();
    }
  }
  return line;
}

}  // namespace verdanta
