#pragma once

#include <array>
#include <string_view>

#include "pages/embedded_pages.hpp"

// Written at build time by embed_pages.cmake from the files in this folder.
namespace verdanta::pages::table {

extern const std::array<Asset, 6> assets;
extern const std::string_view content_security_policy;

}  // namespace verdanta::pages::table
