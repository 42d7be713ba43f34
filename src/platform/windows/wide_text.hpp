#pragma once

#include <string>
#include <string_view>

namespace verdanta::platform {

// UTF-16 as Windows hands it out, to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8_from_wide(std::wstring_view wide);

// UTF-8 to the UTF-16 that Windows' wide functions take; an invalid byte becomes U+FFFD.
std::wstring wide_from_utf8(std::string_view utf8);

}  // namespace verdanta::platform
