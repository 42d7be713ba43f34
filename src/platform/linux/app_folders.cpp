#include "platform/app_folders.hpp"
#include "base/config.hpp"

#include <cstdlib>

namespace verdanta::platform {

namespace {

// A base folder after the XDG rules: the variable when it holds an absolute path (a relative
// one is invalid and ignored), else the fallback below $HOME, which must be absolute too.
Result<std::filesystem::path> application_folder(const char* variable, const char* home_fallback) {
  std::filesystem::path base;
  if (const char* value = std::getenv(variable);
      value != nullptr && std::filesystem::path(value).is_absolute()) {
    base = value;
  } else if (const char* home = std::getenv("HOME");
             home != nullptr && std::filesystem::path(home).is_absolute()) {
    base = std::filesystem::path(home) / home_fallback;
  } else {
    return fail(std::string("Der Ordner für die Anwendungsdaten lässt sich nicht bestimmen: ") +
                "weder " + variable + " noch HOME ist ein absoluter Pfad.");
  }
  return base / config::kApplicationId;
}

}  // namespace

Result<std::filesystem::path> roaming_folder() {
  return application_folder("XDG_CONFIG_HOME", ".config");
}

Result<std::filesystem::path> local_data_folder() {
  return application_folder("XDG_DATA_HOME", ".local/share");
}

}  // namespace verdanta::platform
