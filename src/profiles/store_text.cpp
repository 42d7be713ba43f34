/*
 * Translates between the store and its JSON text. Reading first parses the text under stricter
 * rules than the library's, then builds profiles and pending deletions from it, and gives up as a
 * whole at the first element that does not fit. Writing builds the document in a fixed member
 * order.
 */
#include "profiles/store_text.hpp"

#include <set>
#include <vector>

#include <nlohmann/json.hpp>

namespace verdanta::profiles {

namespace {

using nlohmann::json;

// The parser keeps the last of two equal keys and skips a byte-order mark by itself, so both
// are caught here rather than by the parser.
std::optional<json> parse_strictly(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) {
    return std::nullopt;
  }
  bool duplicate = false;
  // One set of keys per object still open, innermost last, so equal keys clash only within the
  // same object: {"a":{"a":1}} passes, {"a":1,"a":2} does not.
  std::vector<std::set<std::string>> open_objects;
  const json::parser_callback_t watch_keys = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == json::parse_event_t::key) {
      // insert reports false in `second` when the key is already there; |= keeps an earlier find.
      duplicate |= !open_objects.back().insert(parsed.get<std::string>()).second;
    } else if (event == json::parse_event_t::object_end) {
      open_objects.pop_back();
    }
    // Returning false would make the parser drop the value, so duplicates are only noted here and
    // judged after parsing.
    return true;
  };
  json document = json::parse(text.begin(), text.end(), watch_keys, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error shows up as a discarded value.
  if (document.is_discarded() || duplicate) {
    return std::nullopt;
  }
  return document;
}

// A missing member and one of another type look the same to the caller: no value.
std::optional<std::string> string_member(const json& object, const char* name) {
  const auto member = object.find(name);
  if (member == object.end() || !member->is_string()) {
    return std::nullopt;
  }
  return member->get<std::string>();
}

std::optional<Profile> read_profile(const json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  auto id = string_member(value, "id");
  auto name = string_member(value, "name");
  auto color = string_member(value, "color");
  auto origin = string_member(value, "origin");
  auto instance_id = string_member(value, "instanceId");
  if (!id || !name || !color || !origin || !instance_id) {
    return std::nullopt;
  }
  return Profile{std::move(*id), std::move(*name), std::move(*color), std::move(*origin),
                 std::move(*instance_id)};
}

// Reads the list member `name` with `read_element`; a missing member is an empty list.
template <class T, class ReadElement>
bool read_list(const json& object, const char* name, std::vector<T>& out,
               ReadElement read_element) {
  // On failure `out` may already hold the elements before the bad one, so the caller must discard
  // it.
  const auto member = object.find(name);
  if (member == object.end()) {
    return true;
  }
  if (!member->is_array()) {
    return false;
  }
  for (const json& element : *member) {
    std::optional<T> item = read_element(element);
    if (!item) {
      return false;
    }
    out.push_back(std::move(*item));
  }
  return true;
}

std::optional<std::string> read_string(const json& value) {
  if (!value.is_string()) {
    return std::nullopt;
  }
  return value.get<std::string>();
}

}  // namespace

std::optional<Store> read_store_text(std::string_view text) {
  const std::optional<json> document = parse_strictly(text);
  if (!document || !document->is_object()) {
    return std::nullopt;
  }
  Store store;
  // Both lists fill a local store, which is returned only when both succeed; a half-read store
  // never gets out.
  if (!read_list(*document, "profiles", store.profiles, read_profile) ||
      !read_list(*document, "pendingDelete", store.pending_delete, read_string)) {
    return std::nullopt;
  }
  return store;
}

std::string write_store_text(const Store& store) {
  // Made an array explicitly: a default value is null, which an empty store would then write and
  // read_list would refuse.
  nlohmann::ordered_json profiles = nlohmann::ordered_json::array();
  for (const Profile& profile : store.profiles) {
    // ordered_json keeps members in the order they are assigned, where plain json would sort them
    // by name; reordering these lines changes the file.
    nlohmann::ordered_json entry;
    entry["id"] = profile.id;
    entry["name"] = profile.name;
    entry["color"] = profile.color;
    entry["origin"] = profile.origin;
    entry["instanceId"] = profile.instance_id;
    profiles.push_back(std::move(entry));
  }
  nlohmann::ordered_json document;
  document["profiles"] = std::move(profiles);
  document["pendingDelete"] = nlohmann::ordered_json(store.pending_delete);
  // Text in the store is valid UTF-8; replacing instead of throwing keeps a save from ever
  // failing on a stray byte.
  return document.dump(2, ' ', /*ensure_ascii=*/false,
                       nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace verdanta::profiles
