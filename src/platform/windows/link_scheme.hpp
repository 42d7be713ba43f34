#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace verdanta::platform {

// The command a link of `scheme` starts: the program's path and the link, each quoted, so that
// neither a space in the path nor one in the link splits them.
std::wstring link_scheme_command(const std::filesystem::path& program);

// Registers `scheme` (without its colon) for the current user as a URL protocol that starts
// `program` with the link (HKCU\Software\Classes\<scheme>, its "URL Protocol" value and
// shell\open\command), unless it already starts exactly that. Yields whether it wrote.
Result<bool> register_link_scheme(std::wstring_view scheme, std::wstring_view description,
                                  const std::filesystem::path& program);

}  // namespace verdanta::platform
