#include "window_rules/view_policy.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace verdanta::window_rules {
namespace {

TEST(ServerOriginOf, ServerWindowsHaveTheirStartsOriginAndTheSelectionWindowNone) {
  shell::WindowSettings server;
  server.address = "https://server.example:8443/start?x=1";
  EXPECT_EQ(server_origin_of(server), "https://server.example:8443");
  shell::WindowSettings selection;
  selection.address = "verdanta://app/index.html";
  selection.command_bridge = true;
  EXPECT_EQ(server_origin_of(selection), std::nullopt);
  shell::WindowSettings broken;
  broken.address = "not an address";
  EXPECT_EQ(server_origin_of(broken), std::nullopt);
}

TEST(PermissionAnswer, SelectionDeniesServersAskOnceThenRemember) {
  const std::optional<std::string> server = "https://server.example:8443";
  SiteDecisions decided;
  decided.set(Permission::camera, Decision::allow);
  decided.set(Permission::geolocation, Decision::block);
  struct Case {
    std::optional<std::string> server;
    std::string requesting;
    std::optional<Permission> permission;
    PermissionAnswer expected;
  };
  const Case cases[] = {
      {std::nullopt, "verdanta://app/index.html", Permission::camera, PermissionAnswer::deny},
      {server, "https://server.example:8443/call", Permission::camera, PermissionAnswer::allow},
      {server, "https://server.example:8443/", Permission::geolocation, PermissionAnswer::deny},
      {server, "https://server.example:8443/", Permission::microphone, PermissionAnswer::ask},
      {server, "https://server.example/", Permission::microphone, PermissionAnswer::deny},
      {server, "https://other.example:8443/", Permission::camera, PermissionAnswer::deny},
      {server, "http://server.example:8443/", Permission::camera, PermissionAnswer::deny},
      {server, "", Permission::camera, PermissionAnswer::deny},
      {server, "https://server.example:8443/", std::nullopt, PermissionAnswer::deny},
  };
  for (const Case& request : cases) {
    EXPECT_EQ(permission_answer(request.server, request.requesting, request.permission, decided),
              request.expected)
        << request.requesting;
  }
}

}  // namespace
}  // namespace verdanta::window_rules
