#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace verdanta::testing {

// Whether a test that needs root should skip itself: only outside CI. Under CI=true it runs
// and fails without root, as every test that lacks what it needs does there.
inline bool skip_without_root() {
  const char* ci = std::getenv("CI");
  return ::geteuid() != 0 && (ci == nullptr || std::string_view(ci) != "true");
}

}  // namespace verdanta::testing
