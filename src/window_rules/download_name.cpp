#include "window_rules/download_name.hpp"

#include <cstddef>
#include <limits>

#include "text/text_cleaning.hpp"
#include "url/utf8.hpp"

namespace verdanta::window_rules {

namespace {

// The longest file name Linux file systems take, in bytes.
constexpr std::size_t kLongestName = 255;

std::string_view last_path_part(std::string_view name) {
  const auto separator = name.find_last_of("/\\");
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

// Cuts whole characters off the end of the stem until the name fits; an extension that alone is
// too long is no extension.
std::string shortened(const std::string& name) {
  const auto dot = name.rfind('.');
  const bool keeps_extension = dot != std::string::npos && name.size() - dot < kLongestName;
  const std::string extension = keeps_extension ? name.substr(dot) : "";
  std::u32string stem = url::decode_utf8(keeps_extension ? name.substr(0, dot) : name);
  std::string result;
  do {
    result = url::encode_utf8(stem) + extension;
    if (!stem.empty()) {
      stem.pop_back();
    }
  } while (result.size() > kLongestName);
  return std::string(text::trim_white_space(result));
}

}  // namespace

std::string proposed_download_name(std::string_view suggested) {
  std::string name =
      text::clean_text(last_path_part(suggested), std::numeric_limits<std::size_t>::max());
  if (name.size() > kLongestName) {
    name = shortened(name);
  }
  // A leading dot hides the file, and "." and ".." name folders.
  std::string_view kept = name;
  while (kept.starts_with('.')) {
    kept = text::trim_white_space(kept.substr(1));
  }
  return kept.empty() ? "Download" : std::string(kept);
}

}  // namespace verdanta::window_rules
