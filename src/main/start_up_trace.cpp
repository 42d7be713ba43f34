#include "main/start_up_trace.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace verdanta {

void trace_start_up(std::string_view step) {
  static const bool enabled = std::getenv("VERDANTA_TRACE_START_UP") != nullptr;
  // Set once, during the first call, so the first step reports about 0 ms and later ones count
  // from it.
  static const auto first = std::chrono::steady_clock::now();
  if (!enabled) {
    return;
  }
  const std::chrono::duration<double, std::milli> since = std::chrono::steady_clock::now() - first;
  // A string_view need not end in a null byte, so the precision bounds the read.
  std::fprintf(stderr, "start-up: %.*s after %.1f ms\n", static_cast<int>(step.size()), step.data(),
               since.count());
}

}  // namespace verdanta
