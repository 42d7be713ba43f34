#pragma once

#include <string>
#include <vector>

namespace verdanta::platform {

// The arguments the program was started with, after its name, in UTF-8. On Windows `argv` holds
// them in the system's code page, which loses what it cannot write (a link's Greek path, say), so
// they are read again from the process's UTF-16 command line.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace verdanta::platform
