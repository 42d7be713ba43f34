#pragma once

#include <cstdio>
#include <cstdlib>

namespace verdanta::fuzz {

// Stops the run when a property of a reader does not hold, so that the fuzzer keeps the input.
inline void require(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
  }
}

}  // namespace verdanta::fuzz
