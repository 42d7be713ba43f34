#pragma once

#include <span>

namespace verdanta::platform {

// Fills `bytes` from the operating system's cryptographic random source.
void fill_random(std::span<unsigned char> bytes);

}  // namespace verdanta::platform
