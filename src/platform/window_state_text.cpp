#include "platform/window_state_text.hpp"

#include <cstdint>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

namespace verdanta::platform {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::int64_t kCoordinateLimit = 1000000;
constexpr std::size_t kLabelLimit = 100;

// Reads the file as a stream of events and never builds a document, so hostile text costs no
// more than its length: the first container deeper than an entry stops the reading.
class StatesReader : public nlohmann::json_sax<json> {
 public:
  WindowStates states;

  bool null() override { return value(); }
  bool boolean(bool value_read) override {
    if (depth_ == 2 && key_ == "maximized") {
      entry_.maximized = value_read;
      return member();
    }
    return value();
  }
  bool number_integer(number_integer_t number) override { return integer(number); }
  bool number_unsigned(number_unsigned_t number) override {
    return integer(number > static_cast<number_unsigned_t>(INT64_MAX)
                       ? INT64_MAX
                       : static_cast<std::int64_t>(number));
  }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override {
    if (++depth_ == 2) {
      entry_ = {};
      seen_.clear();
      entry_well_formed_ = true;
    }
    return depth_ <= 2;
  }
  bool end_object() override {
    if (depth_-- == 2) {
      add_entry(entry_well_formed_ && seen_.size() == 5 && entry_.width > 0 && entry_.height > 0);
    }
    return true;
  }
  bool start_array(std::size_t) override {
    // The format has no lists: one is a value of the wrong type, and nothing may nest in it.
    return value() && ++depth_ <= 2;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool key(string_t& key) override {
    if (depth_ == 1) {
      label_ = key;
    } else {
      key_ = key;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // A value that is not an entry's object: no entry at the top, a spoilt entry inside one.
  bool value() {
    if (depth_ == 0) {
      return false;
    }
    if (depth_ == 1) {
      add_entry(false);
    } else {
      entry_well_formed_ = false;
    }
    return true;
  }
  // Called once for each member of the top object. A label given twice keeps no entry at all.
  void add_entry(bool well_formed) {
    if (!labels_.insert(label_).second) {
      states.erase(label_);
    } else if (well_formed && label_.size() <= kLabelLimit) {
      states.emplace(label_, entry_);
    }
  }
  bool integer(std::int64_t number) {
    int* field = depth_ != 2        ? nullptr
                 : key_ == "x"      ? &entry_.x
                 : key_ == "y"      ? &entry_.y
                 : key_ == "width"  ? &entry_.width
                 : key_ == "height" ? &entry_.height
                                    : nullptr;
    if (field == nullptr || number < -kCoordinateLimit || number > kCoordinateLimit) {
      return value();
    }
    *field = static_cast<int>(number);
    return member();
  }
  bool member() {
    entry_well_formed_ &= seen_.insert(key_).second;
    return true;
  }

  int depth_ = 0;
  std::string label_;
  std::string key_;
  WindowGeometry entry_;
  std::set<std::string> seen_;
  std::set<std::string, std::less<>> labels_;
  bool entry_well_formed_ = true;
};

}  // namespace

WindowStates read_window_states(std::string_view text) {
  if (text.size() > kWindowStateLimit) {
    return {};
  }
  StatesReader reader;
  if (!json::sax_parse(text, &reader, json::input_format_t::json, /*strict=*/true)) {
    return {};
  }
  return std::move(reader.states);
}

std::string write_window_states(const WindowStates& states) {
  ordered_json all = ordered_json::object();
  for (const auto& [label, geometry] : states) {
    all[label] = {{"x", geometry.x},
                  {"y", geometry.y},
                  {"width", geometry.width},
                  {"height", geometry.height},
                  {"maximized", geometry.maximized}};
  }
  return all.dump(2) + '\n';
}

}  // namespace verdanta::platform
