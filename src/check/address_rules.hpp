#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace verdanta::check {

// Turns what a person typed into an origin ("https://" + ASCII host, ":" + port unless 443), or
// fails with the one German sentence that says what is wrong. Pure; idempotent on origins.
Result<std::string> address_to_origin(std::string_view text);

}  // namespace verdanta::check
