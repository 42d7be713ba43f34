/*
 * Stores window geometries in one JSON file, an object with an entry per window label. Looking up
 * and remembering both start from read_all, which yields an empty object when there is nothing
 * usable. Remembering then replaces one entry and writes the whole object back by way of a
 * temporary file and a rename.
 */
#include "shell/gtk/window_state.hpp"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace verdanta::shell::gtk {
namespace {

using nlohmann::ordered_json;

ordered_json read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return ordered_json::object();
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions switched off, damaged text parses to a discarded value, which is not an object
  // and so ends as the empty one below.
  ordered_json all = ordered_json::parse(text.str(), nullptr, false);
  return all.is_object() ? all : ordered_json::object();
}

std::optional<int> integer(const ordered_json& entry, const char* key) {
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_number_integer()) {
    return std::nullopt;
  }
  auto value = it->get<long long>();
  // The bounds make the cast to int lossless: 1000000 passes, 1000001 counts as absent. A number
  // written as 12.0 has already failed the integer test.
  if (value < -1000000 || value > 1000000) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace

std::optional<WindowGeometry> WindowStateFile::find(const std::string& label) const {
  ordered_json all = read_all(path_);
  auto entry = all.find(label);
  if (entry == all.end() || !entry->is_object()) {
    return std::nullopt;
  }
  auto x = integer(*entry, "x");
  auto y = integer(*entry, "y");
  auto width = integer(*entry, "width");
  auto height = integer(*entry, "height");
  auto maximized = entry->find("maximized");
  // An entry counts whole or not at all. A negative position is valid, so x = -1200 with width 800
  // passes, while a width of 0 discards the entry.
  if (!x || !y || !width || !height || *width <= 0 || *height <= 0 || maximized == entry->end() ||
      !maximized->is_boolean()) {
    return std::nullopt;
  }
  return WindowGeometry{*x, *y, *width, *height, maximized->get<bool>()};
}

void WindowStateFile::remember(const std::string& label, const WindowGeometry& geometry) const {
  if (path_.empty()) {
    return;
  }
  ordered_json all = read_all(path_);
  all[label] = {{"x", geometry.x},
                {"y", geometry.y},
                {"width", geometry.width},
                {"height", geometry.height},
                {"maximized", geometry.maximized}};
  std::error_code error;
  // The error is not tested here: without the folder, opening the temporary file fails and the
  // flush below reports it.
  std::filesystem::create_directories(path_.parent_path(), error);
  auto temporary = path_;
  temporary += ".tmp";
  {
    // The block closes the stream before the rename. A failed write returns early and leaves the
    // previous state file as it was.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << all.dump(2) << '\n';
    if (!out.flush()) {
      std::cerr << "Fensterzustand konnte nicht gespeichert werden: " << temporary.string() << '\n';
      return;
    }
  }
  std::filesystem::rename(temporary, path_, error);
  if (error) {
    std::cerr << "Fensterzustand konnte nicht gespeichert werden: " << error.message() << '\n';
  }
}

}  // namespace verdanta::shell::gtk
