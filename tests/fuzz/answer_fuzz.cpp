// The reader of a server's answer at /api/instance, on arbitrary bodies.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check/answer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)verdanta::check::read_answer(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
