/*
 * Looks a path up among the embedded pages; an unknown path gives nullopt, not an error.
 */
#include "main/embedded_assets.hpp"

#include "pages/embedded_pages.hpp"

namespace verdanta {

std::optional<shell::AssetFile> embedded_page(std::string_view path) {
  const pages::Asset* asset = pages::find(path);
  if (asset == nullptr) {
    return std::nullopt;
  }
  return shell::AssetFile{asset->content_type, asset->bytes};
}

}  // namespace verdanta
