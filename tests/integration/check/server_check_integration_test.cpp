/*
 * Puts the HTTP server check, with its real curl transport, in front of a local TLS test server
 * and pins the exact result or German sentence for each kind of answer. A test sets the server's
 * behaviour as JSON, runs the check against the server's port and compares what comes back. The
 * fixture's server is shared by a whole suite, so its request list and log grow from test to test
 * and the behaviour has to be set before each check. The certificate, refused-connection and
 * time-out tests start servers of their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "check/curl_transport.hpp"
#include "check/http_server_check.hpp"
#include "test_server.hpp"

namespace verdanta::check {
namespace {

using test::Certificate;
using test::TestServer;

// 32 lower-case hex digits. The "upper case id" case sends the same digits in capitals and still
// expects this value, so the check has to hand the id on in lower case.
const std::string kId = "0123456789abcdef0123456789abcdef";

// The sentences are compared whole, so a changed word in the check has to be changed here too.
// This one covers answers that are too long, are not the expected JSON, or lack a member or have
// one of the wrong kind.
constexpr const char* kNotVerdanta = "Unter dieser Adresse antwortet kein Verdanta-Server.";
constexpr const char* kNoConnection =
    "Keine sichere Verbindung möglich. Prüfe Adresse, Netzwerk (ggf. VPN) und das Zertifikat des "
    "Servers.";
// For a body that began and then ended early or stalled; a server that stays silent from the start
// gets the time-out sentence instead.
constexpr const char* kBroken = "Die Antwort des Servers brach ab.";
constexpr const char* kBadId = "Der Server meldet eine ungültige Kennung.";

// The check as the program builds it, except that it trusts the test CA and finds server.example
// on the loopback address.
HttpServerCheck check_for(const TestServer& server) {
  return HttpServerCheck(std::make_shared<const CurlTransport>(
      TransportTestSetup{TestServer::ca_file(), {server.resolve_entry("server.example")}}));
}

std::string address_of(const TestServer& server) {
  return "server.example:" + std::to_string(server.port());
}

// One server for the whole table; every case switches its behaviour.
class CheckAgainstTestServer : public testing::Test {
 protected:
  // GoogleTest calls this pair once for each suite, while every test gets a new fixture object.
  // CheckCases is a suite of its own, so it runs the pair again and gets another server.
  static void SetUpTestSuite() { server_ = new TestServer(Certificate::valid); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  Result<CheckResult> run(const std::string& behaviour) const {
    server_->configure(behaviour);
    return check_for(*server_).run(address_of(*server_));
  }

  // Static because it has to outlive the fixture object of a single test.
  static TestServer* server_;
};

TestServer* CheckAgainstTestServer::server_ = nullptr;

TEST_F(CheckAgainstTestServer, AsksTheOriginWithTheClientsOwnHeadersOnly) {
  // Other tests of the suite may have left requests on the shared server, so only those after this
  // count are looked at.
  const std::size_t before = server_->requests().size();
  server_->configure(R"({"headers":{"Set-Cookie":"session=1; Path=/; Secure"}})");
  const HttpServerCheck check = check_for(*server_);
  const std::string typed = " Server.Example:" + std::to_string(server_->port()) + "/x?y=1#z ";
  const auto first = check.run(typed);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first.value(), (CheckResult{"https://server.example:" + std::to_string(server_->port()),
                                        "Testserver", "1.0.0", kId}));
  // The second run uses the same check object on purpose. Only then could a cookie kept from the
  // first answer be sent along.
  ASSERT_TRUE(check.run(typed).ok());

  const auto requests = server_->requests();
  // Exactly two, so a run that made a second request of its own would fail here. The loop below
  // would also index nothing if none had arrived.
  ASSERT_EQ(requests.size(), before + 2);
  for (std::size_t i = before; i < requests.size(); ++i) {
    const auto& request = requests[i];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/api/instance");
    // A missing header is a null pointer, so each one is asserted before it is dereferenced.
    ASSERT_NE(request.header("Host"), nullptr);
    EXPECT_EQ(*request.header("Host"), "server.example:" + std::to_string(server_->port()));
    ASSERT_NE(request.header("User-Agent"), nullptr);
    EXPECT_EQ(*request.header("User-Agent"), "Verdanta-Linux/0.3.0");
    ASSERT_NE(request.header("Accept"), nullptr);
    EXPECT_EQ(*request.header("Accept"), "*/*");
    EXPECT_EQ(request.header("Accept-Encoding"), nullptr);
    // The cookie the server set with the first answer never comes back.
    EXPECT_EQ(request.header("Cookie"), nullptr);
  }
}

TEST_F(CheckAgainstTestServer, StopsReadingAHugeBodyPastTheLimit) {
  // 67108864 bytes are 64 MiB, far beyond the 16384 bytes that the table shows as the longest
  // accepted body. The sentence is the same as for 16385 bytes, so it cannot show that reading
  // stopped early; the server's log has to.
  const auto result = run(R"({"behaviour":"huge","size":67108864})");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), kNotVerdanta);
  // The server notes how its body went once the client has hung up.
  std::optional<std::string> event;
  // The server writes its note on its own time, so the log is read again every 50 ms; 600 tries
  // make the 30 s.
  for (int tries = 0; tries < 600 && !event; ++tries) {  // up to 30 s
    for (const auto& line : server_->log_lines()) {
      if (line.find("body-sent") != std::string::npos) {
        event = line;
      }
    }
    if (!event) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ASSERT_TRUE(event.has_value());
  // Matched as plain text, including the blank after the colon, so it depends on how the server
  // formats its log.
  EXPECT_NE(event->find(R"("complete": false)"), std::string::npos) << *event;
}

// Members left out at the end take their defaults. A case that expects another name or version
// therefore has to give the empty message first, as "blank name" does.
struct Case {
  const char* what;
  std::string behaviour;
  std::string message;  // empty: accepted with `name`, `version` and kId
  std::string name = "Testserver";
  std::string version = "1.0.0";
};

class CheckCases : public CheckAgainstTestServer, public testing::WithParamInterface<Case> {};

TEST_P(CheckCases, GiveTheRightResultOrSentence) {
  const Case& c = GetParam();
  const auto result = run(c.behaviour);
  // An empty message means acceptance, and then the id is compared as well, whatever the case was
  // about.
  if (c.message.empty()) {
    ASSERT_TRUE(result.ok()) << c.what << ": " << result.error();
    EXPECT_EQ(result.value().name, c.name) << c.what;
    EXPECT_EQ(result.value().version, c.version) << c.what;
    EXPECT_EQ(result.value().instance_id, kId) << c.what;
  } else {
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error(), c.message) << c.what;
  }
}

const std::string kRedirect =
    "Der Server leitet auf eine andere Adresse weiter. Bitte gib die endgültige Adresse ein.";

INSTANTIATE_TEST_SUITE_P(
    Table, CheckCases,
    testing::Values(
        Case{"valid", "{}", ""},
        Case{"redirect not followed", R"({"status":301,"location":"https://other.example/"})",
             kRedirect},
        Case{"not found", R"({"status":404})",
             "Keine Server-Auskunft gefunden. Entweder läuft hier kein Verdanta, oder der Server "
             "muss zuerst aktualisiert werden."},
        Case{"401", R"({"status":401})", "Der Server meldet einen Fehler (401)."},
        Case{"403", R"({"status":403})", "Der Server meldet einen Fehler (403)."},
        Case{"500", R"({"status":500})", "Der Server meldet einen Fehler (500)."},
        Case{"503", R"({"status":503})", "Der Server meldet einen Fehler (503)."},
        Case{"exactly 16384 bytes", R"({"padTo":16384})", ""},
        Case{"16385 bytes", R"({"padTo":16385})", kNotVerdanta},
        Case{"html page",
             R"({"body":"<!DOCTYPE html><html><body>It works!</body></html>",)"
             R"("contentType":"text/html"})",
             kNotVerdanta},
        Case{"empty 200", R"({"body":""})", kNotVerdanta},
        Case{"empty 204", R"({"body":"","status":204})", kNotVerdanta},
        Case{"version missing even with protocol 5",
             R"({"answer":{"protocol":5},"omit":["version"]})", kNotVerdanta},
        Case{"name null even with protocol 5", R"({"answer":{"protocol":5,"name":null}})",
             kNotVerdanta},
        Case{"extra member", R"({"answer":{"built":"2024-05-01"}})", ""},
        Case{"capital product", R"({"answer":{"product":"Verdanta"}})", kNotVerdanta},
        Case{"protocol 1.0", R"({"answer":{"protocol":1.0}})", kNotVerdanta},
        Case{"protocol as string", R"({"answer":{"protocol":"1"}})", kNotVerdanta},
        Case{"protocol 2", R"({"answer":{"protocol":2}})",
             "Der Server ist neuer als dieses Programm. Bitte aktualisiere Verdanta für Linux."},
        Case{"protocol 0", R"({"answer":{"protocol":0}})",
             "Der Server ist für dieses Programm zu alt und muss aktualisiert werden."},
        Case{"31 digits", R"({"answer":{"instanceId":"0123456789abcdef0123456789abcde"}})", kBadId},
        Case{"33 digits", R"({"answer":{"instanceId":"0123456789abcdef0123456789abcdef0"}})",
             kBadId},
        Case{"a g", R"({"answer":{"instanceId":"g123456789abcdef0123456789abcdef"}})", kBadId},
        Case{"a dash", R"({"answer":{"instanceId":"01234567-9abcdef0123456789abcdef"}})", kBadId},
        Case{"upper case id", R"({"answer":{"instanceId":"0123456789ABCDEF0123456789ABCDEF"}})",
             ""},
        Case{"blank name", R"({"answer":{"name":"  \u200b \u200b "}})", "", "Verdanta"},
        Case{"long name", R"({"answer":{"name":")" + std::string(70, 'n') + R"("}})", "",
             std::string(60, 'n')},
        Case{"line feed in version", R"({"answer":{"version":"1.0\n.1"}})", "", "Testserver",
             "1.0.1"},
        Case{"body closed half-way", R"({"behaviour":"close-mid-body"})", kBroken}));

TEST(CheckCertificates, RefuseEveryCertificateThatDoesNotProveTheName) {
  for (const Certificate certificate :
       {Certificate::self_signed, Certificate::expired, Certificate::wrong_host}) {
    // The certificate is fixed when a server is constructed, so each one needs a new server.
    const TestServer server(certificate);
    const auto result = check_for(server).run(address_of(server));
    ASSERT_FALSE(result.ok()) << static_cast<int>(certificate);
    EXPECT_EQ(result.error(), kNoConnection);
  }
}

TEST(CheckConnection, RefusedConnectionIsNoSecureConnection) {
  std::optional<TestServer> server(std::in_place);
  const HttpServerCheck check = check_for(*server);
  const std::string address = address_of(*server);
  // The check and the address are made while the server still runs, since both ask it for its port
  // or resolve entry. After this nothing listens there.
  server.reset();
  const auto result = check.run(address);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), kNoConnection);
}

// Each case waits out the full 10-second time-out, so both run at once.
TEST(CheckTimeOuts, SilenceBeforeTheHeadAndAStalledBodyAreToldApart) {
  struct Slow {
    std::string behaviour;
    std::string message;
    std::optional<Result<CheckResult>> result;
  };
  std::vector<Slow> cases = {
      {R"({"behaviour":"silent"})", "Der Server antwortet nicht (Zeitüberschreitung).", {}},
      {R"({"behaviour":"stall-body"})", kBroken, {}},
  };
  // Held by pointer, because the vector may move its elements when it grows while an earlier
  // thread is already using its server. The cases are complete before the first thread starts, so
  // references to them stay valid too.
  std::vector<std::unique_ptr<TestServer>> servers;
  std::vector<std::thread> threads;
  for (Slow& slow : cases) {
    servers.push_back(std::make_unique<TestServer>());
    servers.back()->configure(slow.behaviour);
    const TestServer& server = *servers.back();
    threads.emplace_back(
        [&slow, &server] { slow.result = check_for(server).run(address_of(server)); });
  }
  // Joined before any assertion: a failing ASSERT returns at once, and destroying a joinable
  // thread ends the program. The join also makes each result readable here without a lock.
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const Slow& slow : cases) {
    ASSERT_TRUE(slow.result.has_value());
    ASSERT_FALSE(slow.result->ok()) << slow.behaviour;
    EXPECT_EQ(slow.result->error(), slow.message) << slow.behaviour;
  }
}

}  // namespace
}  // namespace verdanta::check
