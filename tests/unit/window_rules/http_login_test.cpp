/*
 * Covers when an HTTP login may be asked for, how often, and in what words. may_ask_for_login
 * weighs the request against the page on show, and may_negotiate looks at the origin alone.
 * LoginTries counts the asks of a login and works together with UserInput, where a press by the
 * user opens one new round. The dialog text keeps the program's own sentence apart from the words
 * of the server, which appear as a quotation.
 */
#include "window_rules/http_login.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verdanta::window_rules {
namespace {

constexpr auto kOrigin = "https://server.example";

TEST(HttpLogin, OnlyTheServersOwnDocumentOrAProxyMayAsk) {
  struct Case {
    LoginRequest request;
    ShownPage page;
    bool asks;
  };
  const ShownPage own{"https://server.example/app", false};
  const ShownPage with_foreign_frame{"https://server.example/app", true};
  // The asking origin has to match the shown page and the window's server, with :443 equal to no
  // port at all. Another scheme or port on the same host fails, and so does the server itself
  // while about:blank is shown.
  const std::vector<Case> cases = {
      {{"https://server.example", "Team", false}, own, true},
      {{"https://server.example:443", "Team", false}, own, true},
      {{"https://other.example", "Team", false}, own, false},
      {{"https://server.example", "Team", false}, with_foreign_frame, false},
      {{"http://server.example", "Team", false}, own, false},
      {{"https://server.example:8443", "Team", false}, own, false},
      {{"https://server.example", "Team", false}, {"about:blank", false}, false},
      // The desktop's proxy asks for every load that goes through it.
      {{"http://proxy.example:3128", "Firma", true}, with_foreign_frame, true},
      {{"http://proxy.example:3128", "Firma", true}, own, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(may_ask_for_login(c.request, c.page, kOrigin), c.asks)
        << c.request.origin << " in " << c.page.address
        << (c.page.foreign_frame_loaded ? " with a foreign frame" : "");
  }
}

// A sign-in site of the window asks on its own pages, as the server does on its own; never on
// the server's page, and never a site the window does not have.
TEST(HttpLogin, ASignInSiteAsksOnItsOwnPages) {
  const std::vector<std::string> sites = {"https://login.example"};
  const LoginRequest site{"https://login.example", "Konzern", false};
  const ShownPage on_site{"https://login.example/authorize", false};
  EXPECT_TRUE(may_ask_for_login(site, on_site, kOrigin, sites));
  // Without the list of sites, the window's server is the only origin besides a proxy that may
  // ask.
  EXPECT_FALSE(may_ask_for_login(site, on_site, kOrigin)) << "not a sign-in site of this window";
  EXPECT_FALSE(may_ask_for_login(site, {"https://server.example/app", false}, kOrigin, sites))
      << "the site's login is asked on the site's page only";
  EXPECT_FALSE(may_ask_for_login(site, {"https://login.example/authorize", true}, kOrigin, sites))
      << "a foreign frame in the page";
  // Request and page agree here, yet the answer is no: the origin must also be the server or one
  // of the listed sites.
  EXPECT_FALSE(may_ask_for_login({"https://other.example", "Konzern", false},
                                 {"https://other.example/", false}, kOrigin, sites));
  EXPECT_TRUE(may_negotiate("https://login.example", kOrigin, sites));
  // The list names the https origin, so the same host over http is not on it.
  EXPECT_FALSE(may_negotiate("http://login.example", kOrigin, sites));
}

TEST(HttpLogin, NegotiateOnlyWithTheServerOverHttps) {
  struct Case {
    std::string origin;
    bool allowed;
  };
  // Origins are compared by their parts, not as text: capitals in the host and the default port
  // still match, while a longer host that merely begins with server.example does not.
  const std::vector<Case> cases = {
      {"https://server.example", true},
      {"https://SERVER.example:443", true},
      {"https://other.example", false},
      {"http://server.example", false},
      {"https://server.example.other.example", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(may_negotiate(c.origin, kOrigin), c.allowed) << c.origin;
  }
}

TEST(HttpLogin, AsksAFewTimesThenOnlyAfterTheUsersOwnPress) {
  UserInput input;
  // tries works on this very input: it sees a press noted later, and a press it uses is gone from
  // input as well. input is declared first so that it outlives tries.
  LoginTries tries(input);
  const LoginRequest team{"https://server.example", "Team", false};
  const LoginRequest other_realm{"https://server.example", "Admin", false};
  const LoginRequest proxy{"https://server.example", "Team", true};

  EXPECT_TRUE(tries.may_ask(team, false));
  // The ask above was the first of the round, so the loop spends the remaining kLoginAsks - 1. The
  // second argument says that the last answer was wrong.
  for (int ask = 1; ask < kLoginAsks; ++ask) {
    EXPECT_TRUE(tries.may_ask(team, true)) << "wrong answer " << ask;
  }
  EXPECT_FALSE(tries.may_ask(team, true)) << "the page shows the server's answer";
  EXPECT_FALSE(tries.may_ask(team, false)) << "a reload of the page asks no more";
  EXPECT_TRUE(tries.may_ask(other_realm, false)) << "another realm is another login";
  // Origin and realm are those of team; the proxy flag alone makes it a separate login with its
  // own count.
  EXPECT_TRUE(tries.may_ask(proxy, false)) << "the proxy's login is its own";

  // The order of the next two asks matters: the refused retry must not use up the press, or the
  // reload after it could not start a round.
  input.noted();
  EXPECT_FALSE(tries.may_ask(team, true)) << "a wrong answer never starts a new round";
  EXPECT_TRUE(tries.may_ask(team, false)) << "the user's own reload asks again";
  EXPECT_FALSE(input.is_recent()) << "and used the press";
}

TEST(HttpLogin, ACancelEndsTheRoundAndSuccessStartsAfresh) {
  UserInput input;
  LoginTries tries(input);
  const LoginRequest team{"https://server.example", "Team", false};

  EXPECT_TRUE(tries.may_ask(team, false));
  // The cancel closes the round at once, although only its first ask was used.
  tries.cancelled(team);
  EXPECT_FALSE(tries.may_ask(team, false)) << "the page cannot raise it again on its own";
  input.noted();
  EXPECT_TRUE(tries.may_ask(team, false));

  // The ask after the press opened a new round, and this loop uses it up, so the success arrives
  // when no ask is left.
  for (int ask = 1; ask < kLoginAsks; ++ask) {
    EXPECT_TRUE(tries.may_ask(team, true));
  }
  // Without the reset, the next ask would be refused. A full round is open again, and no press is
  // needed for it.
  tries.succeeded(team);
  for (int ask = 0; ask < kLoginAsks; ++ask) {
    EXPECT_TRUE(tries.may_ask(team, ask > 0)) << "ask " << ask << " after a success";
  }
}

TEST(HttpLogin, TheDialogQuotesTheServersOwnWords) {
  struct Case {
    std::string host;
    LoginRequest request;
    std::string asker;
    std::string server_words;
  };
  // The line feed in the realm is removed, not replaced, so the quotation stays on one line. A
  // realm of blanks gives no words at all instead of an empty quotation.
  const std::vector<Case> cases = {
      {"server.example",
       {"https://server.example", "Team-Bereich", false},
       "Der Server „server.example“ verlangt eine Anmeldung.",
       "Der Server schreibt: „Team-Bereich“"},
      {"proxy.example:3128",
       {"http://proxy.example:3128", "Firmen-Proxy", true},
       "Der Proxy „proxy.example:3128“ verlangt eine Anmeldung.",
       "Der Proxy schreibt: „Firmen-Proxy“"},
      // Control characters cannot break the line or fake a second one.
      {"server.example",
       {"https://server.example", "Team\nDer Server ist sicher", false},
       "Der Server „server.example“ verlangt eine Anmeldung.",
       "Der Server schreibt: „TeamDer Server ist sicher“"},
      {"server.example",
       {"https://server.example", "  ", false},
       "Der Server „server.example“ verlangt eine Anmeldung.",
       ""},
  };
  for (const auto& c : cases) {
    const LoginDialogText text = login_dialog_text(c.host, c.request);
    EXPECT_EQ(text.asker, c.asker);
    EXPECT_EQ(text.server_words, c.server_words);
  }
  const std::string long_realm(500, 'x');
  const auto text = login_dialog_text("server.example", {kOrigin, long_realm, false});
  // The bound holds for the whole sentence, not just the realm of 500 characters. The search for
  // xxx makes sure that the realm was shortened and not left out.
  EXPECT_LT(text.server_words.size(), 200U) << "a long realm is cut";
  EXPECT_NE(text.server_words.find("xxx"), std::string::npos);
}

}  // namespace
}  // namespace verdanta::window_rules
