#pragma once

#include <filesystem>
#include <memory>

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace verdanta {

// The shell of this platform, serving the embedded pages and remembering window geometry in
// `window_state_file`; `automation` lets WebKitWebDriver drive the selection window. On the
// thread that will run the shell's loop; fails when there is no display.
Result<std::unique_ptr<shell::ProgramShell>> make_program_shell(
    const std::filesystem::path& window_state_file, bool automation);

}  // namespace verdanta
