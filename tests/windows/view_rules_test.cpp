/*
 * Checks pure functions behind the WebView2 views by comparing their results with exact expected
 * values; no window or runtime is created. The asset tests pass `two_files` as the lookup, so
 * `asset_response` works on a small table instead of the real embedded files. The bridge tests
 * cover both directions of a call, reading its id and writing its answer, and the last test covers
 * the mapping of permission kinds.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backends/win32/asset_response.hpp"
#include "backends/win32/bridge_messages.hpp"
#include "backends/win32/permission_answer.hpp"
#include "backends/win32/view_guards.hpp"

// The parts of the WebView2 views that decide without a runtime: what the asset origin answers,
// what a call looks like, and which of our permissions a WebView2 kind asks for.
namespace verdanta::shell::win32 {
namespace {

constexpr std::string_view kPolicy = "default-src 'self'";

// Stands in for the embedded files and returns a copy, or nothing for an unknown path. The map's
// `std::less<>` lets a `string_view` be looked up without first building a string.
std::optional<AssetFile> two_files(std::string_view path) {
  static const std::map<std::string, AssetFile, std::less<>> files = {
      {"/index.html", {"text/html; charset=utf-8", "<p>index</p>"}},
      {"/offline.html", {"text/html; charset=utf-8", "<p>offline</p>"}},
  };
  const auto found = files.find(path);
  if (found == files.end()) {
    return std::nullopt;
  }
  return found->second;
}

TEST(AssetResponse, ServesEmbeddedFilesWithTheirTypeAndThePolicy) {
  // The query and the fragment must not reach the lookup: "/index.html?x=1#top" is no key of the
  // table, "/index.html" is.
  const AssetResponse answer =
      asset_response("verdanta://app/index.html?x=1#top", two_files, std::nullopt, kPolicy);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.reason, "OK");
  // Headers are separated by CR LF, with none after the last one.
  EXPECT_EQ(answer.headers,
            "Content-Type: text/html; charset=utf-8\r\nContent-Security-Policy: default-src "
            "'self'");
  EXPECT_EQ(answer.body, "<p>index</p>");
}

TEST(AssetResponse, AnythingElseIsNotFound) {
  // A list of paths narrows what may be served. The cases using it ask for a file that does exist
  // but is not listed, while `std::nullopt` sets no such limit.
  const std::vector<std::string> offline_only = {"/offline.html"};
  struct Case {
    std::string address;
    std::optional<std::vector<std::string>> paths;
  };
  const Case cases[] = {
      {"verdanta://app/missing.js", std::nullopt},
      {"verdanta://app/", std::nullopt},
      {"verdanta://other/index.html", std::nullopt},
      {"https://app/index.html", std::nullopt},
      {"verdanta://app.example/index.html", std::nullopt},
      {"verdanta://app/index.html", offline_only},
      {"verdanta://app/./index.html/..", offline_only},
      {"not an address", std::nullopt},
  };
  for (const Case& request : cases) {
    const AssetResponse answer = asset_response(request.address, two_files, request.paths, kPolicy);
    EXPECT_EQ(answer.status, 404) << request.address;
    EXPECT_EQ(answer.reason, "Not Found") << request.address;
    // A refusal carries neither headers nor body, so not even the policy is sent with it.
    EXPECT_TRUE(answer.headers.empty()) << request.address;
    EXPECT_TRUE(answer.body.empty()) << request.address;
  }
  // The counterpart to the refusals: the same list lets the path it names through.
  EXPECT_EQ(asset_response("verdanta://app/offline.html", two_files, offline_only, kPolicy).status,
            200);
}

TEST(BridgeMessages, ACallIsAnObjectWithAWholeNumberId) {
  EXPECT_EQ(bridge_call_id(R"({"id":7,"command":"state","args":{}})"), 7u);
  EXPECT_EQ(bridge_call_id(R"({"id":0})"), 0u);
  // This is 2^53 - 1, the largest whole number up to which a JavaScript number holds every integer
  // exactly. One more is refused below, as are negative, fractional and quoted ids.
  EXPECT_EQ(bridge_call_id(R"({"id":9007199254740991})"), 9007199254740991u);
  // Malformed input must give an empty result like a missing id does: the last entries are an
  // array, a bare number, a cut-off object and an empty message.
  for (const char* message : {R"({"id":9007199254740992})", R"({"id":-1})", R"({"id":1.5})",
                              R"({"id":"1"})", R"({"command":"state"})", "[1]", "7", "{", ""}) {
    EXPECT_EQ(bridge_call_id(message), std::nullopt) << message;
  }
}

TEST(BridgeMessages, AnswersCarryTheIdAndOneOfOkOrError) {
  // The payload is already JSON and goes in unchanged: the text null becomes a JSON null, and the
  // error text brings its own quotes.
  EXPECT_EQ(bridge_answer_json(3, {true, R"({"profiles":[]})"}),
            R"({"id":3,"ok":{"profiles":[]}})");
  EXPECT_EQ(bridge_answer_json(4, {true, "null"}), R"({"id":4,"ok":null})");
  EXPECT_EQ(bridge_answer_json(5, {false, R"("Nicht erlaubt.")"}),
            R"({"id":5,"error":"Nicht erlaubt."})");
}

TEST(PermissionAnswer, KindsMapOntoThePermissionsAWindowAsksAbout) {
  using window_rules::Permission;
  EXPECT_EQ(permission_of(COREWEBVIEW2_PERMISSION_KIND_CAMERA), Permission::camera);
  EXPECT_EQ(permission_of(COREWEBVIEW2_PERMISSION_KIND_MICROPHONE), Permission::microphone);
  EXPECT_EQ(permission_of(COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION), Permission::geolocation);
  EXPECT_EQ(permission_of(COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS), Permission::notifications);
  EXPECT_EQ(permission_of(COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ), Permission::clipboard);
  // Kinds without a counterpart must come back empty rather than fall onto a similar permission.
  for (auto kind :
       {COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION, COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS,
        COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE, COREWEBVIEW2_PERMISSION_KIND_LOCAL_FONTS,
        COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT}) {
    EXPECT_EQ(permission_of(kind), std::nullopt) << kind;
  }
}

}  // namespace
}  // namespace verdanta::shell::win32
