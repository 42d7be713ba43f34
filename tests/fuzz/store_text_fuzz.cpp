// The profiles file's text: reading arbitrary bytes, and writing back what was read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "profiles/store_text.hpp"

using verdanta::fuzz::require;

// Refused input passes, as there is nothing to write. Accepted input takes the full round trip,
// and the stores are compared rather than the texts, so the input may be spelled differently from
// the written form.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto store = verdanta::profiles::read_store_text(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (store) {
    const std::string written = verdanta::profiles::write_store_text(*store);
    const auto reread = verdanta::profiles::read_store_text(written);
    // Checked before the next line dereferences the result.
    require(reread.has_value(), "a written profiles file reads back");
    require(*reread == *store, "a written profiles file reads back to the same profiles");
  }
  return 0;
}
