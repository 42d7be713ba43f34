#pragma once

#include <string_view>

#include "base/result.hpp"

namespace verdanta::window_rules {

// The failure of creating or preparing a window, with the cause the shell or parser gave.
Error window_failure(std::string_view cause);

}  // namespace verdanta::window_rules
