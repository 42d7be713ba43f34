#pragma once

#include <string_view>

namespace verdanta {

// The origin under which the shell serves the embedded pages. Rules that trust it compare the
// scheme and the host, so that no network page whose host happens to be "app" ever passes.
inline constexpr std::string_view kAssetScheme = "verdanta";
inline constexpr std::string_view kAssetHost = "app";
inline constexpr std::string_view kAssetOrigin = "verdanta://app";

}  // namespace verdanta
