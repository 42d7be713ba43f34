/*
 * Asks the Windows shell for the user's roaming or local application-data folder and appends the
 * application's id; the application's own folder is not created here.
 */
#include "platform/app_folders.hpp"
#include "base/config.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/os_error_text.hpp"

namespace verdanta::platform {

namespace {

Result<std::filesystem::path> application_folder(REFKNOWNFOLDERID known_folder) {
  wchar_t* base = nullptr;
  const HRESULT result = SHGetKnownFolderPath(known_folder, KF_FLAG_DEFAULT, nullptr, &base);
  if (FAILED(result)) {
    // The buffer is the caller's to free even after a failure, and CoTaskMemFree accepts null.
    CoTaskMemFree(base);
    return fail("Der Ordner für die Anwendungsdaten lässt sich nicht bestimmen: " +
                os_error_text(static_cast<int>(result)));
  }
  std::filesystem::path folder(base);
  CoTaskMemFree(base);
  return folder / config::kApplicationId;
}

}  // namespace

Result<std::filesystem::path> roaming_folder() {
  return application_folder(FOLDERID_RoamingAppData);
}

Result<std::filesystem::path> local_data_folder() {
  return application_folder(FOLDERID_LocalAppData);
}

}  // namespace verdanta::platform
