/*
 * Judges a name by what is left after cleaning, so one that cleans to nothing counts as missing.
 */
#include "commands/profile_fields.hpp"

#include "profiles/colors.hpp"
#include "text/text_cleaning.hpp"

namespace verdanta::commands {

Result<std::string> validate_name_and_color(std::string_view name, std::string_view color) {
  std::string cleaned = text::clean_text(name, kProfileNameLimit);
  if (cleaned.empty()) {
    return fail("Bitte gib dem Profil einen Namen.");
  }
  if (!profiles::is_known_color(color)) {
    return fail("Unbekannte Farbe.");
  }
  // Only the name comes back changed; the colour is merely checked.
  return cleaned;
}

}  // namespace verdanta::commands
