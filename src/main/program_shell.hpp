#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace verdanta {

// What start-up needs of the system it runs on, once this process holds the single instance of
// the user's session: one implementation per system (program_shell_gtk.cpp on Linux,
// program_shell_win32.cpp on Windows).
class FirstInstance {
 public:
  virtual ~FirstInstance() = default;

  // The shell of this system, serving the embedded pages, remembering window geometry in
  // `window_state_file` and receiving what later starts hand over to this process; `automation`
  // lets WebKitWebDriver drive the selection window. On the thread that will run the shell's
  // loop; fails when no window can be shown on this system.
  virtual Result<std::unique_ptr<shell::ProgramShell>> make_shell(
      const std::filesystem::path& window_state_file, bool automation) = 0;
};

// Claims the single instance for this start; or, when another process holds it, hands
// `command_line` and `open_address` over to that one and yields nullptr: this process then ends
// with 0, before it has touched anything else.
Result<std::unique_ptr<FirstInstance>> claim_first_instance(
    const std::vector<std::string>& command_line, const std::optional<std::string>& open_address);

}  // namespace verdanta
