/*
 * Tests what a window lets its page do: use a device permission, call the command bridge or start
 * a download. server_origin_of turns window settings into an optional origin, and the permission
 * and download checks take such an optional, with nullopt for a window that belongs to no server.
 * Stored SiteDecisions matter only once the asking document has passed the origin checks. The
 * tables are run row by row and print inputs on failure, as the rows have no names.
 */
#include "window_rules/view_policy.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "window_rules/selection_window.hpp"

namespace verdanta::window_rules {
namespace {

TEST(ServerOriginOf, ServerWindowsHaveTheirStartsOriginAndTheSelectionWindowNone) {
  shell::WindowSettings server;
  // Path and query are dropped, while the port stays because 8443 is not the default for https.
  server.address = "https://server.example:8443/start?x=1";
  EXPECT_EQ(server_origin_of(server), "https://server.example:8443");
  shell::WindowSettings selection;
  selection.address = "verdanta://app/index.html";
  // The selection window differs from a server window in both its address and its bridge flag, and
  // this case sets the two together, so it does not tell which of them leads to nullopt.
  selection.command_bridge = true;
  EXPECT_EQ(server_origin_of(selection), std::nullopt);
  shell::WindowSettings broken;
  // An address that does not parse ends as nullopt too, the same value that the permission and
  // download tables below answer with a refusal.
  broken.address = "not an address";
  EXPECT_EQ(server_origin_of(broken), std::nullopt);
}

TEST(PermissionAnswer, OnlyTheServersOwnDocumentIsAnsweredThenDecisionsThenTheUser) {
  const std::optional<std::string> server = "https://server.example:8443";
  const std::string page = "https://server.example:8443/call";
  // Camera is allowed, geolocation blocked and microphone left undecided, so one page can yield
  // allow, deny and ask. With camera allowed here, a deny for camera in the table can only come
  // from the checks on the window and its documents, not from a stored decision.
  SiteDecisions decided;
  decided.set(Permission::camera, Decision::allow);
  decided.set(Permission::geolocation, Decision::block);
  struct Case {
    std::optional<std::string> server;
    // The braces of an asker hold page, asking_document and page_has_foreign_frame, in this order.
    // An asking_document of nullopt means that the engine named no asker, which by itself is no
    // reason to refuse.
    PermissionAsker asker;
    // A request with no matching Permission is nullopt and is denied even for the server's own
    // page, without asking the user.
    std::optional<Permission> permission;
    PermissionAnswer expected;
  };
  const Case cases[] = {
      {std::nullopt,
       {"verdanta://app/index.html", std::nullopt, false},
       Permission::camera,
       PermissionAnswer::deny},
      {server, {page, std::nullopt, false}, Permission::camera, PermissionAnswer::allow},
      {server, {page, std::nullopt, false}, Permission::geolocation, PermissionAnswer::deny},
      {server, {page, std::nullopt, false}, Permission::microphone, PermissionAnswer::ask},
      {server, {page, std::nullopt, false}, std::nullopt, PermissionAnswer::deny},
      // The top document must be the server's: another port, host or scheme, an about:blank
      // popup or no address at all is not.
      {server,
       {"https://server.example/", std::nullopt, false},
       Permission::microphone,
       PermissionAnswer::deny},
      {server,
       {"https://other.example:8443/", std::nullopt, false},
       Permission::camera,
       PermissionAnswer::deny},
      {server,
       {"http://server.example:8443/", std::nullopt, false},
       Permission::camera,
       PermissionAnswer::deny},
      {server, {"about:blank", std::nullopt, false}, Permission::camera, PermissionAnswer::deny},
      {server, {"", std::nullopt, false}, Permission::camera, PermissionAnswer::deny},
      // A foreign frame in the page may be the one asking, even where the engine names an asker.
      {server, {page, std::nullopt, true}, Permission::camera, PermissionAnswer::deny},
      {server,
       {page, "https://server.example:8443", true},
       Permission::camera,
       PermissionAnswer::deny},
      {server,
       {page, "https://server.example:8443", false},
       Permission::camera,
       PermissionAnswer::allow},
      {server,
       {page, "https://ads.example/frame", false},
       Permission::camera,
       PermissionAnswer::deny},
      {server, {page, "about:blank", false}, Permission::camera, PermissionAnswer::deny},
  };
  for (const Case& request : cases) {
    EXPECT_EQ(permission_answer(request.server, request.asker, request.permission, decided),
              request.expected)
        << request.asker.page << " " << request.asker.asking_document.value_or("(unnamed)") << " "
        << request.asker.page_has_foreign_frame;
  }
}

TEST(DecidedAnswer, KindsAskedTogetherAreAllowedOnlyAllTogether) {
  SiteDecisions decisions;
  decisions.set(Permission::camera, Decision::allow);
  decisions.set(Permission::geolocation, Decision::block);
  using Kinds = std::vector<Permission>;
  struct Case {
    Kinds kinds;
    PermissionAnswer expected;
  };
  // A block outweighs an undecided kind, and an undecided kind outweighs an allowed one: camera
  // with microphone asks, microphone with geolocation is denied. The empty list needs its own
  // deny, because "all of them are allowed" would hold for no kinds at all.
  const Case cases[] = {
      {{Permission::camera}, PermissionAnswer::allow},
      {{Permission::camera, Permission::microphone}, PermissionAnswer::ask},
      {{Permission::microphone, Permission::geolocation}, PermissionAnswer::deny},
      {{Permission::camera, Permission::geolocation}, PermissionAnswer::deny},
      {{}, PermissionAnswer::deny},
  };
  for (const Case& request : cases) {
    EXPECT_EQ(decided_answer(request.kinds, decisions), request.expected) << request.kinds.size();
  }
  // Deciding the one open kind turns the same pair from ask to allow. This has to follow the loop,
  // whose rows rely on microphone being undecided.
  decisions.set(Permission::microphone, Decision::allow);
  EXPECT_EQ(decided_answer(Kinds{Permission::camera, Permission::microphone}, decisions),
            PermissionAnswer::allow);
}

TEST(BridgeAdmission, OnlyTheSelectionWindowsTopAssetDocumentCalls) {
  struct Case {
    std::string_view label;
    bool has_bridge;
    bool top_frame;
    std::string_view document;
    bool admitted;
  };
  // The first three rows meet all conditions and show that the scheme's case, the path, the query
  // and the fragment do not matter. The refused rows each spoil a single input: bridge, frame,
  // label or document. The host must match as a whole, so app.server.example does not pass for
  // app.
  const Case cases[] = {
      {kSelectionWindowLabel, true, true, "verdanta://app/index.html", true},
      {kSelectionWindowLabel, true, true, "VERDANTA://app/index.html#x", true},
      {kSelectionWindowLabel, true, true, "verdanta://app/offline.html?x", true},
      {kSelectionWindowLabel, false, true, "verdanta://app/index.html", false},
      {kSelectionWindowLabel, true, false, "verdanta://app/index.html", false},
      {"server-1", true, true, "verdanta://app/index.html", false},
      {"", true, true, "verdanta://app/index.html", false},
      {kSelectionWindowLabel, true, true, "https://app/index.html", false},
      {kSelectionWindowLabel, true, true, "verdanta://evil/index.html", false},
      {kSelectionWindowLabel, true, true, "verdanta://app.server.example/", false},
      {kSelectionWindowLabel, true, true, "about:blank", false},
      {kSelectionWindowLabel, true, true, "data:,x", false},
      {kSelectionWindowLabel, true, true, "", false},
  };
  for (const Case& call : cases) {
    EXPECT_EQ(admits_bridge_call({call.label, call.has_bridge, call.top_frame, call.document}),
              call.admitted)
        << call.label << " " << call.has_bridge << call.top_frame << " " << call.document;
  }
}

// What each engine tells: GTK the referrer and whether a document became the download; Windows
// only the address, with what the frame watch has seen of the page.
TEST(DownloadAdmission, OnlyAServerWindowAdmitsAndOnlyTheServersDownloads) {
  const std::optional<std::string> server = "https://server.example";
  struct Case {
    std::optional<std::string> server;
    // The start's braces begin with the address and the optional referrer and end with
    // server_document_shown.
    DownloadStart start;
    bool admitted;
  };
  // Without a server nothing is admitted, even if referrer and page both speak for the download.
  // With one, the server's referrer is enough; without a referrer, server_document_shown decides,
  // so the same address passes with true and fails with false. The file may then lie on another
  // host, as cdn.example does, but a blob address carrying a foreign origin and an empty address
  // are still refused.
  const Case cases[] = {
      {std::nullopt, {"verdanta://app/a.txt", std::nullopt, false, true}, false},
      {std::nullopt,
       {"https://server.example/a.txt", "https://server.example/", true, true},
       false},
      {server, {"https://server.example/a.txt", "https://server.example/", false, false}, true},
      {server, {"https://server.example/a.txt", std::nullopt, false, true}, true},
      {server, {"https://server.example/a.txt", std::nullopt, false, false}, false},
      {server, {"https://cdn.example/a.txt", std::nullopt, false, true}, true},
      {server, {"blob:https://ads.example/1f0c", std::nullopt, false, true}, false},
      {server, {"", std::nullopt, false, true}, false},
  };
  for (const Case& download : cases) {
    EXPECT_EQ(admits_download(download.server, download.start), download.admitted)
        << download.server.value_or("(none)") << " " << download.start.address << " "
        << download.start.server_document_shown;
  }
}

}  // namespace
}  // namespace verdanta::window_rules
