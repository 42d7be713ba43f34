#pragma once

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
};

// Reads the arguments after the program name. Arguments it does not know are left alone: a
// second start hands its whole command line to the first process, which ignores it.
// `--automation` is accepted only by a build that carries automation (the test variant of the
// build tree); every other build refuses it.
Result<CommandLine> parse_command_line(std::span<const std::string> arguments,
                                       bool automation_built_in);

}  // namespace verdanta
