#pragma once

#include <optional>
#include <string_view>

#include "shell/shell.hpp"

namespace verdanta {

// The program's own pages, as every shell serves them under the asset origin.
std::optional<shell::AssetFile> embedded_page(std::string_view path);

}  // namespace verdanta
