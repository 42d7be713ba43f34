// The window-state file, as the shell reads it when a window opens.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "memory_file.hpp"
#include "shell/gtk/window_state.hpp"

using verdanta::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const verdanta::fuzz::MemoryFile file(
      std::string_view(reinterpret_cast<const char*>(data), size));
  const verdanta::shell::gtk::WindowStateFile state(file.path());
  for (const char* label : {"selector", "server-0123456789abcdef01234567"}) {
    if (const auto geometry = state.find(label)) {
      require(geometry->width > 0 && geometry->height > 0, "a restored window has a size");
    }
  }
  return 0;
}
