#pragma once

#include <memory>

#include "check/server_check.hpp"

namespace verdanta::check {

// The server check the program uses, over this system's HTTP client.
std::unique_ptr<ServerCheck> make_server_check();

}  // namespace verdanta::check
