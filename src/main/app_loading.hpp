#pragma once

#include <filesystem>
#include <memory>

#include "base/result.hpp"
#include "state/app_state.hpp"

namespace verdanta {

// What the set-up loads before the selection window opens: the application's two folders, the
// profiles file (with its pending deletions), the administrator's policy and the start values.
struct LoadedApp {
  std::unique_ptr<AppState> state;
  std::filesystem::path data_folder;  // the local folder: browser data lies below it
};

// Fails only when a folder cannot be determined or made private; every problem of the files is
// in the state.
Result<LoadedApp> load_app();

}  // namespace verdanta
