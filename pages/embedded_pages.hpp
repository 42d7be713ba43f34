#pragma once

#include <string_view>

// The pages built into the program, served under the asset origin.
namespace verdanta::pages {

struct Asset {
  std::string_view path;  // "/index.html" etc.
  std::string_view content_type;
  std::string_view bytes;
};

// The embedded file at `path`, or nullptr for any other path.
const Asset* find(std::string_view path);

// The Content-Security-Policy header value that every embedded page is served with.
std::string_view content_security_policy();

}  // namespace verdanta::pages
