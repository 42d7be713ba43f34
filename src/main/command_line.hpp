#pragma once

#include <optional>
#include <span>
#include <string>

#include "base/result.hpp"

namespace verdanta {

// What the program was started to do.
struct CommandLine {
  enum class Mode { client, print_policy, check_server };
  Mode mode = Mode::client;
  std::string address;      // for check_server
  bool automation = false;  // started by WebKitWebDriver
  // The address given to open in its server's window, read with the address rules.
  std::optional<std::string> open_address;
};

// Reads the arguments after the program name. The one argument that does not start with "-" is
// an address or a "verdanta:" link to open; one the address rules refuse fails with their
// sentence, and so does a second one. Flags it does not know are left alone: a second start hands
// its whole command line to the first process, which reads only the address from it.
// `--automation` is accepted only by a build that carries automation (the test variant of the
// build tree); every other build refuses it.
Result<CommandLine> parse_command_line(std::span<const std::string> arguments,
                                       bool automation_built_in);

}  // namespace verdanta
