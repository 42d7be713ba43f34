#pragma once

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace verdanta::commands {

// What a command answers with: its JSON result, or the command error (a German sentence as a
// JSON string, or the object form that opening a profile uses).
struct Reply {
  bool ok = false;
  nlohmann::ordered_json value;

  static Reply success(nlohmann::ordered_json result) { return {true, std::move(result)}; }
  static Reply failure(nlohmann::ordered_json error) { return {false, std::move(error)}; }
};

}  // namespace verdanta::commands
