#pragma once

#include <string>
#include <vector>

#include "main/command_line.hpp"

namespace verdanta {

// Runs the client: a second start hands over to the first and ends with 0; the first builds the
// shell, loads what the program keeps, opens the selection window and runs until the last window
// has closed. Start-up failures are written to stderr and end with 1.
int run_client(const CommandLine& line, const std::vector<std::string>& command_line);

}  // namespace verdanta
