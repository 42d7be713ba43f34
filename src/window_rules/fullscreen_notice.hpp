#pragma once

#include <string>
#include <string_view>

namespace verdanta::window_rules {

// What a server window shows while its page fills the screen: whose page it is and how to leave.
std::string fullscreen_notice(std::string_view origin);

}  // namespace verdanta::window_rules
