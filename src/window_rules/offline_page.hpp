#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.hpp"

namespace verdanta::window_rules {

// The embedded offline page, told in its fragment which server could not be loaded.
std::string offline_address(std::string_view origin);

// The asset paths the offline page is made of: the only ones a server window may load.
std::vector<std::string> offline_page_files();

// Whether a finished top-level load should be replaced by the offline page: network and
// certificate failures and the gateway statuses 502, 503 and 504. Everything else, including a
// client-certificate request and a cancelled load, keeps what the engine shows.
bool wants_offline_page(const shell::LoadOutcome& outcome);

}  // namespace verdanta::window_rules
