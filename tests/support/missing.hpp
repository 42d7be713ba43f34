#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace verdanta::testing {

// Under CI=true nothing may be skipped for want of root, a display or a tool.
inline bool skips_fail() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace verdanta::testing

// Ends the current test because the machine lacks `what`: skipped outside CI, failed under CI=true.
#define VERDANTA_MISSING(what)                                                               \
  do {                                                                                       \
    if (::verdanta::testing::skips_fail()) {                                                 \
      GTEST_FAIL() << "missing " << (what) << " (CI=true, so this test may not be skipped)"; \
    }                                                                                        \
    GTEST_SKIP() << "missing " << (what);                                                    \
  } while (false)
