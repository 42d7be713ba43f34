#pragma once

#include <string>

#include "base/config.hpp"

namespace verdanta::check {

// Each system's program names itself with its platform in both texts.
inline constexpr const char* kUserAgent = config::kUserAgent;

inline std::string server_too_new_message() {
  return std::string("Der Server ist neuer als dieses Programm. Bitte aktualisiere ") +
         config::kProgramName + " für " + config::kPlatformName + ".";
}

}  // namespace verdanta::check
