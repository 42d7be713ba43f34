/*
 * Checks when a server window may leave its server for a sign-in site and how such sites are
 * remembered. sign_in_answer weighs one navigation against the server's origin and the known
 * sites: follow a known site, ask about a new one, or leave the address to the fence. SignInSites
 * holds the known ones, the prescribed sites from its constructor first and the user's from a file
 * after them. negotiate_origins and the popup rule of ServerWindowFence draw on sign-in sites too.
 * Sites are compared as https origins, so path and query do not matter but the port does.
 */
#include "window_rules/sign_in_sites.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_shell/fake_shell.hpp"
#include "temp_folder.hpp"
#include "window_rules/server_window_fence.hpp"
#include "window_rules/site_decisions_file.hpp"

namespace verdanta::window_rules {
namespace {

using shell::SignInAnswer;

constexpr std::string_view kServer = "https://server.example";
// One site uses the default port and one names its own, so the tests can tell a match by origin
// from a match by host.
const std::vector<std::string> kSites = {"https://login.example", "https://idp.example:8443"};

// The answer rests on who sent the window away: the last redirect, or the page it started from
// when nothing redirected. Redirects within the target's own origin are passed over. The chain
// runs from first to last: after server.example/login and new.example/authorize, a load of
// new.example/login still counts as sent by the server and is asked about, while a load of
// third.example counts as sent by new.example and goes to the fence. A known site is followed when
// the server or a known site sends the window there.
TEST(SignInSites, AnswersEachWayAWindowIsSentAway) {
  struct Case {
    std::string note;
    shell::Navigation navigation;
    // True once this page load has already led to a question. It turns a second question into
    // fence but does not stop a known site from being followed.
    bool asked_before;
    SignInAnswer answer;
  };
  const std::string page = "https://server.example/app";
  // Many cases differ from an accepted one in a single property. A user's click on the server's
  // page sends a new site to the fence, but a click does not matter when the server's redirect
  // chose the target. Plain http ends at the fence, and so does a load that is not top level.
  const std::vector<Case> cases = {
      {"the server redirects its own load to a new site",
       {.address = "https://new.example/authorize?x=1",
        .top_level = true,
        .redirected_from = {"https://server.example/login"}},
       false,
       SignInAnswer::ask},
      {"a redirect is the server's answer even to the user's click",
       {.address = "https://new.example/",
        .user_gesture = true,
        .top_level = true,
        .redirected_from = {"https://server.example/login"}},
       false,
       SignInAnswer::ask},
      {"the server's page goes there without a click",
       {.address = "https://new.example/", .top_level = true, .started_from = page},
       false,
       SignInAnswer::ask},
      {"one bar for each page load",
       {.address = "https://new.example/", .top_level = true, .started_from = page},
       true,
       SignInAnswer::fence},
      {"the user's click on a link goes out as a link",
       {.address = "https://new.example/",
        .user_gesture = true,
        .top_level = true,
        .started_from = page},
       false,
       SignInAnswer::fence},
      {"never for plain http",
       {.address = "http://new.example/",
        .top_level = true,
        .redirected_from = {"https://server.example/login"}},
       false,
       SignInAnswer::fence},
      {"never for http, even to a known site's host",
       {.address = "http://login.example/",
        .top_level = true,
        .redirected_from = {"https://server.example/login"}},
       false,
       SignInAnswer::fence},
      {"nothing from a page with a foreign frame in it (no page named)",
       {.address = "https://new.example/", .top_level = true},
       false,
       SignInAnswer::fence},
      {"nor from a page of another site",
       {.address = "https://new.example/",
        .top_level = true,
        .started_from = "https://other.example/"},
       false,
       SignInAnswer::fence},
      {"nor from a redirect of another site",
       {.address = "https://new.example/",
        .top_level = true,
        .redirected_from = {"https://other.example/go"}},
       false,
       SignInAnswer::fence},
      {"nor from the server over http",
       {.address = "https://new.example/",
        .top_level = true,
        .redirected_from = {"http://server.example/login"}},
       false,
       SignInAnswer::fence},
      {"nor for what may be an iframe's load",
       {.address = "https://new.example/",
        .top_level = false,
        .redirected_from = {"https://server.example/login"}},
       false,
       SignInAnswer::fence},
      {"the provider redirects within itself",
       {.address = "https://new.example/login",
        .top_level = true,
        .redirected_from = {"https://server.example/login", "https://new.example/authorize"}},
       false,
       SignInAnswer::ask},
      {"the page goes to the provider, which redirects within itself",
       {.address = "https://new.example/login",
        .top_level = true,
        .redirected_from = {"https://new.example/authorize"},
        .started_from = page},
       false,
       SignInAnswer::ask},
      {"a page of another site goes to the provider, which redirects within itself",
       {.address = "https://new.example/login",
        .top_level = true,
        .redirected_from = {"https://new.example/authorize"},
        .started_from = "https://other.example/"},
       false,
       SignInAnswer::fence},
      {"the provider sends the window on to a third site",
       {.address = "https://third.example/",
        .top_level = true,
        .redirected_from = {"https://server.example/login", "https://new.example/authorize"}},
       false,
       SignInAnswer::fence},
      {"a third site on the way sent the window on",
       {.address = "https://new.example/login",
        .top_level = true,
        .redirected_from = {"https://server.example/login", "https://third.example/hop"}},
       false,
       SignInAnswer::fence},
      {"a sign-in site on the way sends the window on: not the server's choice",
       {.address = "https://new.example/login",
        .top_level = true,
        .redirected_from = {"https://server.example/login", "https://login.example/hop"}},
       false,
       SignInAnswer::fence},
      {"the server itself is the fence's",
       {.address = "https://server.example/back", .top_level = true, .started_from = page},
       false,
       SignInAnswer::fence},
      {"a sign-in site a redirect leads to is followed",
       {.address = "https://login.example/authorize",
        .top_level = true,
        .redirected_from = {"https://server.example/login"}},
       true,
       SignInAnswer::follow},
      {"a sign-in site on its non-default port is followed",
       {.address = "https://idp.example:8443/x", .top_level = true, .started_from = page},
       false,
       SignInAnswer::follow},
      {"the same host on another port is another site",
       {.address = "https://idp.example/x", .top_level = true, .started_from = page},
       false,
       SignInAnswer::ask},
      {"the sign-in site's own form, posted with the user's click",
       {.address = "https://login.example/submit",
        .user_gesture = true,
        .top_level = true,
        .started_from = "https://login.example/form"},
       false,
       SignInAnswer::follow},
      {"one sign-in site hands over to another",
       {.address = "https://idp.example:8443/",
        .top_level = true,
        .redirected_from = {"https://login.example/federate"}},
       false,
       SignInAnswer::follow},
      {"a sign-in site's link to a third site goes out",
       {.address = "https://third.example/",
        .user_gesture = true,
        .top_level = true,
        .started_from = "https://login.example/form"},
       false,
       SignInAnswer::fence},
      {"a sign-in site cannot send the window to a third site on its own",
       {.address = "https://third.example/",
        .top_level = true,
        .redirected_from = {"https://login.example/go"}},
       false,
       SignInAnswer::fence},
      {"a page of another site cannot take the window to a sign-in site",
       {.address = "https://login.example/",
        .top_level = true,
        .started_from = "https://other.example/"},
       false,
       SignInAnswer::fence},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(sign_in_answer(c.navigation, kServer, kSites, c.asked_before), c.answer);
  }
}

TEST(SignInSites, QuestionAndTitleNameTheSite) {
  // Path and query are dropped, and the port is named just where it is not the https default.
  EXPECT_EQ(sign_in_question("https://login.example/authorize?client=a"),
            "Dieser Server möchte dich bei „login.example“ anmelden.");
  EXPECT_EQ(sign_in_question("https://idp.example:8443/"),
            "Dieser Server möchte dich bei „idp.example:8443“ anmelden.");
  // The title depends on the list: an address whose origin is not in it gets an empty title. The
  // last line has a known host but means port 443, not 8443, so it does not match.
  EXPECT_EQ(sign_in_title("https://idp.example:8443/form", kSites),
            "Anmeldung bei idp.example:8443");
  EXPECT_EQ(sign_in_title("https://server.example/", kSites), "");
  EXPECT_EQ(sign_in_title("https://idp.example/form", kSites), "");
}

// The user's sites are kept, listed and forgotten; the administrator's are neither listed nor
// forgotten, and both count.
TEST(SignInSites, KeepsTheUsersSitesBesideThePrescribedOnes) {
  testing::TempFolder folder;
  const auto file = sign_in_sites_file(folder.path());
  {
    // The inner scope ends the first object before the file is read back by a second one.
    SignInSites sites({"https://login.example"}, file);
    // Five calls leave two new sites. An address is cut to its origin, so the second call is a
    // duplicate; the third is prescribed already and the fourth is not https.
    sites.allow("https://idp.example:8443/authorize?x=1");
    sites.allow("https://idp.example:8443/again");
    sites.allow("https://login.example/prescribed-already");
    sites.allow("http://plain.example/");
    sites.allow("https://b.example/");
    EXPECT_EQ(sites.labels(), (std::vector<std::string>{"Anmeldung bei „idp.example:8443“: erlaubt",
                                                        "Anmeldung bei „b.example“: erlaubt"}));
  }
  // One origin per line, each ended by a line feed. The prescribed site is not written, so the
  // next object knows it through its constructor alone.
  EXPECT_EQ(testing::read_bytes(file), "https://idp.example:8443\nhttps://b.example\n");

  SignInSites again({"https://login.example"}, file);
  EXPECT_EQ(again.all(),
            (std::vector<std::string>{"https://login.example", "https://idp.example:8443",
                                      "https://b.example"}));
  // The index counts in labels(), not in all(): 0 is idp.example:8443, although all() begins with
  // the prescribed login.example.
  again.forget(0);
  EXPECT_EQ(again.all(), (std::vector<std::string>{"https://login.example", "https://b.example"}));
  // An index past the end changes nothing: one site was left and one stays.
  again.forget(5);
  EXPECT_EQ(again.labels().size(), 1U);
  // No index means every site of the user. With nothing left to keep the file is removed, while
  // the prescribed site still counts.
  again.forget(std::nullopt);
  EXPECT_EQ(again.all(), (std::vector<std::string>{"https://login.example"}));
  EXPECT_TRUE(again.labels().empty());
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A site that cannot be written down still counts now, and the reason is said, not swallowed.
TEST(SignInSites, AFileThatCannotBeWrittenIsSaid) {
  testing::TempFolder folder;
  // The folder "gone" is never created, so writing the file must fail.
  SignInSites sites({}, sign_in_sites_file(folder.path() / "gone"));
  ::testing::internal::CaptureStderr();
  sites.allow("https://login.example/");
  // Reading the capture also ends it, so later output on stderr goes its usual way again.
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(sites.all(), (std::vector<std::string>{"https://login.example"}));
  EXPECT_TRUE(said.starts_with("Berechtigungen konnten nicht gespeichert werden: ")) << said;
}

// Every saved server and its sign-in sites may answer Negotiate; the prescribed server's sites
// only count for its own profile, and nothing that is not https counts at all.
TEST(SignInSites, NegotiateOriginsAreTheServersAndTheirSignInSites) {
  testing::TempFolder data;
  // The first is the prescribed server as well, the second gets a site file of its own, and the
  // third is plain http and must drop out.
  const std::vector<profiles::Profile> saved = {
      {"0123456789abcdef01234567", "Büro", "blue", "https://server.example", "a"},
      {"89abcdef0123456701234567", "Verein", "red", "https://club.example:8443", "b"},
      {"fedcba987654321001234567", "Alt", "red", "http://plain.example", "c"},
  };
  std::filesystem::create_directories(data.path() / "profiles" / saved[1].id);
  // The second site repeats the first profile's origin, which the results below list just once.
  ASSERT_TRUE(save_sign_in_sites(sign_in_sites_file(data.path() / "profiles" / saved[1].id),
                                 {"https://login.club.example", "https://server.example"}));
  profiles::PrescribedServer prescribed;
  prescribed.origin = "https://server.example";
  prescribed.sign_in_sites = {"https://idp.example", "http://old-idp.example"};

  // Servers come in saved order, followed by their own sign-in sites. server.example takes
  // idp.example from the policy and loses the http one; club.example:8443 takes login.club.example
  // from its file, and its repeat of server.example adds nothing.
  EXPECT_EQ(negotiate_origins(saved, prescribed, data.path()),
            (std::vector<std::string>{"https://server.example", "https://idp.example",
                                      "https://club.example:8443", "https://login.club.example"}));
  EXPECT_EQ(negotiate_origins(saved, profiles::NoPolicy{}, data.path()),
            (std::vector<std::string>{"https://server.example", "https://club.example:8443",
                                      "https://login.club.example"}));
  // The policy adds sites to a saved profile, not a server of its own, so with no profiles nothing
  // remains.
  EXPECT_TRUE(negotiate_origins({}, prescribed, data.path()).empty());
}

// The sites get a file of their own, so the permissions file stays as earlier versions wrote it;
// a file that is not exactly ours counts as no sites.
TEST(SignInSites, FileReadsStrictly) {
  struct Case {
    std::string text;
    std::vector<std::string> sites;
  };
  // A flaw spoils the whole file, not just its line: a site listed twice gives no sites at all,
  // rather than one. Port 443 written out is refused too, since the normal form leaves out the
  // default port.
  const std::vector<Case> cases = {
      {"https://a.example\nhttps://b.example:8443\n",
       {"https://a.example", "https://b.example:8443"}},
      {"", {}},
      {"https://a.example", {}},                       // no line feed at the end
      {"https://a.example/\n", {}},                    // not an origin
      {"http://a.example\n", {}},                      // not https
      {"https://a.example\nhttps://a.example\n", {}},  // twice
      {"https://A.example\n", {}},                     // not in normal form
      {"https://a.example:443\n", {}},
      {"notifications allow\n", {}},
  };
  testing::TempFolder folder;
  const auto file = sign_in_sites_file(folder.path());
  // Both files belong to the same folder, so with equal names one would overwrite the other.
  EXPECT_NE(file, site_decisions_file(folder.path()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    testing::write_bytes(file, c.text);
    EXPECT_EQ(read_sign_in_sites(file), c.sites);
  }
}

// A server page may open a sign-in site in a popup for the user's click; no other foreign
// address, and no page but the server's own document.
TEST(SignInSites, PopupsOfTheServerMayShowItsSignInSites) {
  shell::FakeShell shell;
  auto sites = std::make_shared<SignInSites>(kSites, std::filesystem::path());
  ServerWindowFence fence(shell, std::string(kServer), HandOverLimit(), nullptr, HandOverLimit(),
                          sites);
  struct Case {
    std::string address;
    bool by_server_document;
    bool allowed;
  };
  // The second, third and fourth case each change one thing in the first: the asking document, the
  // scheme, the site.
  const std::vector<Case> cases = {
      {"https://login.example/popup", true, true},
      {"https://login.example/popup", false, false},
      {"http://login.example/popup", true, false},
      {"https://other.example/", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // A new fence for each case, because a fence spaces out its hand-overs to the outside and one
    // case could otherwise affect the next.
    ServerWindowFence each(shell, std::string(kServer), HandOverLimit(), nullptr, HandOverLimit(),
                           sites);
    EXPECT_EQ(each.allow_new_window({.address = c.address,
                                     .user_gesture = true,
                                     .top_level = true,
                                     .by_server_document = c.by_server_document}),
              c.allowed);
  }
  // Address and document are those of the allowed first case; the missing user_gesture alone turns
  // the answer.
  EXPECT_FALSE(fence.allow_new_window(
      {.address = "https://login.example/popup", .top_level = true, .by_server_document = true}))
      << "only for the user's click";
}

}  // namespace
}  // namespace verdanta::window_rules
