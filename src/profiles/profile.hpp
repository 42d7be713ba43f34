#pragma once

#include <string>
#include <vector>

namespace verdanta::profiles {

// One saved server; the members keep this order in memory and in the profiles file.
struct Profile {
  std::string id;
  std::string name;
  std::string color;
  std::string origin;
  std::string instance_id;
  bool operator==(const Profile&) const = default;
};

// Everything that is saved.
struct Store {
  std::vector<Profile> profiles;
  std::vector<std::string> pending_delete;
  bool operator==(const Store&) const = default;
};

}  // namespace verdanta::profiles
