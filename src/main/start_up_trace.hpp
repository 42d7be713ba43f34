#pragma once

#include <string_view>

namespace verdanta {

// With VERDANTA_TRACE_START_UP set, writes "start-up: STEP after N ms" to stderr, N counted from
// the first step; `make bench` and anyone who wonders where the start-up's time goes read it.
// Without the variable it does nothing.
void trace_start_up(std::string_view step);

}  // namespace verdanta
