/*
 * Finds an embedded page by comparing exact paths in the build-time table; returned pointers stay
 * valid throughout the run.
 */
#include "pages/embedded_pages.hpp"

#include "pages/embedded_pages_table.hpp"

namespace verdanta::pages {

const Asset* find(std::string_view path) {
  for (const Asset& asset : table::assets) {
    if (asset.path == path) {
      return &asset;
    }
  }
  return nullptr;
}

std::string_view content_security_policy() {
  return table::content_security_policy;
}

}  // namespace verdanta::pages
