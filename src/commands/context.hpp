#pragma once

#include <string>

#include "check/server_check.hpp"
#include "shell/shell.hpp"
#include "state/app_state.hpp"

namespace verdanta::commands {

class BrowserDataCleanup;

// What a command is given besides its arguments.
struct Context {
  AppState& state;
  shell::Shell& shell;
  const check::ServerCheck& check;
  BrowserDataCleanup& cleanup;
  std::string caller_label;  // the label of the window whose page made the call
};

}  // namespace verdanta::commands
