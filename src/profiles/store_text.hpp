#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "profiles/profile.hpp"

namespace verdanta::profiles {

// Reads the text of a profiles file, which must be valid UTF-8. No value when the text is
// damaged: not one JSON object, a member twice in one object, a profile without one of its
// members, a value of the wrong type, anything after the object, or a byte-order mark.
// Missing lists count as empty; unknown members are skipped. Ids are not checked here.
std::optional<Store> read_store_text(std::string_view text);

// The text of a profiles file: two-space indentation, members in their fixed order, `[]` for
// an empty list, non-ASCII written as itself, no newline at the end.
std::string write_store_text(const Store& store);

}  // namespace verdanta::profiles
