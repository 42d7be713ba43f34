// The window-state file's text, as the shell reads it once at start.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "platform/window_state_text.hpp"

using verdanta::fuzz::require;
using namespace verdanta::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const WindowStates states =
      read_window_states(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [label, geometry] : states) {
    require(geometry.width > 0 && geometry.height > 0, "a restored window has a size");
  }
  // Whatever was kept is written back in a form that reads as the same entries.
  require(read_window_states(write_window_states(states)) == states,
          "kept entries survive a write and a read");
  return 0;
}
