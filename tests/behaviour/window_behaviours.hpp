#pragma once

#include <functional>
#include <memory>

#include "shell_under_test.hpp"

namespace verdanta::behaviour {

using MakeShellUnderTest = std::function<std::unique_ptr<ShellUnderTest>()>;

// Registers every window behaviour that `kind` can show as a test with a fresh shell from `make`,
// prints the reason for each it cannot, and runs them. Returns the tests' exit code.
int run_window_behaviours(ShellKind kind, MakeShellUnderTest make, int argc, char** argv);

}  // namespace verdanta::behaviour
