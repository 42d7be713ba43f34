/*
 * Runs `HttpServerCheck` against a scripted transport and checks the result or the exact German
 * sentence it gives. `run_check` builds the transport, runs the check on one address and returns
 * both, so a test can look at the outcome and at what was requested and read. The tests follow the
 * course of a check: address, status, body size, broken exchanges, then the content of the answer.
 * No network is involved.
 */
#include "check/http_server_check.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace verdanta::check {
namespace {

const std::string kId = "0123456789abcdef0123456789abcdef";
const std::string kValid = R"({"product":"verdanta","protocol":1,"instanceId":")" + kId +
                           R"(","name":"Haus","version":"1.4"})";

constexpr const char* kNotVerdanta = "Unter dieser Adresse antwortet kein Verdanta-Server.";
constexpr const char* kBroken = "Die Antwort des Servers brach ab.";

// Plays back one scripted exchange and records what the check asked for and where it stopped.
class ScriptedTransport final : public HttpTransport {
 public:
  // The defaults describe a complete exchange with status 200 and no body, so a test names only
  // the leading fields it needs. `{ExchangeEnd::timed_out}` alone is a full script.
  struct Script {
    ExchangeEnd before_status = ExchangeEnd::complete;  // anything else: no response at all
    int status = 200;
    std::vector<std::string> chunks{};
    ExchangeEnd after_body = ExchangeEnd::complete;  // complete or body_broken
  };

  explicit ScriptedTransport(Script script) : script_(std::move(script)) {}

  // Follows the order of a real response: status first, then the chunks, then the way the exchange
  // ended. The URL is recorded before anything can fail, so an empty `requested()` proves that the
  // check never called the transport.
  ExchangeEnd get(const std::string& url, ResponseReceiver& receiver) const override {
    requested_.push_back(url);
    if (script_.before_status != ExchangeEnd::complete) {
      return script_.before_status;
    }
    // A refusal at the status delivers no chunk and still reports `complete`, so the check has to
    // take its verdict from the status and not from the return value.
    if (!receiver.status(script_.status)) {
      stopped_at_ = 0;
      return ExchangeEnd::complete;
    }
    for (std::size_t i = 0; i < script_.chunks.size(); ++i) {
      // Counted before delivery, so the chunk that the receiver refuses is included.
      ++chunks_delivered_;
      if (!receiver.chunk(script_.chunks[i])) {
        stopped_at_ = i + 1;
        // A real connection may well fail after the receiver gave up; that must not matter.
        return ExchangeEnd::complete;
      }
    }
    // Reached only when the receiver took every chunk; a script's `body_broken` has no effect
    // after an early stop.
    return script_.after_body;
  }

  const std::vector<std::string>& requested() const { return requested_; }
  std::size_t chunks_delivered() const { return chunks_delivered_; }
  // After how many chunks the receiver stopped (0: at the status), if it did.
  std::optional<std::size_t> stopped_at() const { return stopped_at_; }

 private:
  Script script_;
  // The records are mutable because `get` is const in the interface, yet has to note what
  // happened.
  mutable std::vector<std::string> requested_;
  mutable std::size_t chunks_delivered_ = 0;
  mutable std::optional<std::size_t> stopped_at_;
};

// Shares ownership of the transport, so its records can still be read after the check that used it
// is gone.
struct Run {
  std::shared_ptr<ScriptedTransport> transport;
  Result<CheckResult> result;
};

Run run_check(ScriptedTransport::Script script, std::string_view address = "server.example") {
  auto transport = std::make_shared<ScriptedTransport>(std::move(script));
  HttpServerCheck check(transport);
  auto result = check.run(address);
  return Run{transport, std::move(result)};
}

// The whole body arrives as one chunk. An empty body is therefore one empty chunk, not an empty
// list.
ScriptedTransport::Script answering(std::string body, int status = 200) {
  return {ExchangeEnd::complete, status, {std::move(body)}, ExchangeEnd::complete};
}

// `members` is raw JSON without a leading comma and has to supply `name` and `version`; the other
// required members are already valid.
std::string answer_with(const std::string& members) {
  return R"({"product":"verdanta","protocol":1,"instanceId":")" + kId + R"(",)" + members + "}";
}

// Spaces, capitals, the default port, path, query and fragment all disappear before
// `/api/instance` is appended to the origin.
TEST(HttpServerCheck, YieldsTheOriginAndAsksItsInstanceEndpoint) {
  const auto run = run_check(answering(kValid), "  Server.Example:443/x?y#z ");
  ASSERT_TRUE(run.result.ok()) << run.result.error();
  EXPECT_EQ(run.result.value(), (CheckResult{"https://server.example", "Haus", "1.4", kId}));
  EXPECT_EQ(run.transport->requested(),
            std::vector<std::string>{"https://server.example/api/instance"});
}

TEST(HttpServerCheck, KeepsAPortInTheRequestTarget) {
  const auto run = run_check(answering(kValid), "https://server.example:8443");
  ASSERT_TRUE(run.result.ok()) << run.result.error();
  EXPECT_EQ(run.transport->requested(),
            std::vector<std::string>{"https://server.example:8443/api/instance"});
}

// The script holds a valid answer, so the failure can come only from the address.
TEST(HttpServerCheck, RefusedAddressSendsNothing) {
  const auto run = run_check(answering(kValid), "http://server.example");
  ASSERT_FALSE(run.result.ok());
  EXPECT_EQ(run.result.error(), "Nur verschlüsselte Adressen (https://) sind erlaubt.");
  EXPECT_TRUE(run.transport->requested().empty());
}

struct StatusRow {
  int status;
  std::string message;
};

class StatusRefusal : public testing::TestWithParam<StatusRow> {};

// The body would be accepted if it were read, so the refusal must come from the status.
// `stopped_at` has to hold 0; an empty optional would mean that the receiver never stopped.
TEST_P(StatusRefusal, IsJudgedBeforeAnyBodyByte) {
  const auto run = run_check(answering(kValid, GetParam().status));
  ASSERT_FALSE(run.result.ok());
  EXPECT_EQ(run.result.error(), GetParam().message);
  EXPECT_EQ(run.transport->stopped_at(), 0u);
  EXPECT_EQ(run.transport->chunks_delivered(), 0u);
}

const std::string kRedirect =
    "Der Server leitet auf eine andere Adresse weiter. Bitte gib die endgültige Adresse ein.";

// 300 and 399 are the two ends of the redirect range, and 199 lies just below the success range.
// 404 has a sentence of its own, while the other refused codes appear as a number in the general
// one.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusRefusal,
    testing::Values(StatusRow{300, kRedirect}, StatusRow{301, kRedirect}, StatusRow{399, kRedirect},
                    StatusRow{404,
                              "Keine Server-Auskunft gefunden. Entweder läuft hier kein Verdanta, "
                              "oder der Server muss zuerst aktualisiert werden."},
                    StatusRow{401, "Der Server meldet einen Fehler (401)."},
                    StatusRow{403, "Der Server meldet einen Fehler (403)."},
                    StatusRow{500, "Der Server meldet einen Fehler (500)."},
                    StatusRow{503, "Der Server meldet einen Fehler (503)."},
                    StatusRow{400, "Der Server meldet einen Fehler (400)."},
                    StatusRow{199, "Der Server meldet einen Fehler (199)."}));

TEST(HttpServerCheck, AnySuccessStatusReadsTheBody) {
  for (const int status : {200, 201, 203, 299}) {
    const auto run = run_check(answering(kValid, status));
    EXPECT_TRUE(run.result.ok()) << status;
  }
  // 204 passes as a success status, but its empty body is not an answer, so the content and not
  // the status causes the refusal.
  const auto no_content = run_check(answering("", 204));
  ASSERT_FALSE(no_content.result.ok());
  EXPECT_EQ(no_content.result.error(), kNotVerdanta);
}

TEST(HttpServerCheck, BodyLimitIsExactly16384Bytes) {
  // Padding with spaces keeps the JSON valid, since white space after the object is allowed. Size
  // is then the only thing that can turn acceptance into refusal.
  std::string exact = kValid + std::string(16384 - kValid.size(), ' ');
  ASSERT_EQ(exact.size(), 16384u);
  // Split into 10000 and 6384 bytes, so the limit has to hold for the sum of the chunks and not
  // for each one.
  const auto accepted =
      run_check({ExchangeEnd::complete, 200, {exact.substr(0, 10000), exact.substr(10000)}});
  EXPECT_TRUE(accepted.result.ok()) << accepted.result.error();

  const auto refused = run_check(answering(exact + " "));
  ASSERT_FALSE(refused.result.ok());
  EXPECT_EQ(refused.result.error(), kNotVerdanta);
}

TEST(HttpServerCheck, StopsReadingAsSoonAsTheLimitIsPassed) {
  std::vector<std::string> chunks(10, std::string(4096, ' '));
  // The script would end with `body_broken`, but the receiver stops first, so the message must be
  // the one for a wrong answer and not the one for a broken body.
  const auto run = run_check({ExchangeEnd::complete, 200, chunks, ExchangeEnd::body_broken});
  ASSERT_FALSE(run.result.ok());
  EXPECT_EQ(run.result.error(), kNotVerdanta);
  // 4 chunks make 16384 bytes; the fifth passes the limit and is the last one read.
  EXPECT_EQ(run.transport->stopped_at(), 5u);
  EXPECT_EQ(run.transport->chunks_delivered(), 5u);
}

TEST(HttpServerCheck, TellsTheWaysAnExchangeFails) {
  struct Row {
    ScriptedTransport::Script script;
    std::string message;
  };
  // The first three rows end before a status arrives. The last three have status 200 and then
  // break off after part of the answer, after all of it and after nothing.
  const std::vector<Row> rows = {
      {{ExchangeEnd::not_prepared}, "Die Verbindung konnte nicht vorbereitet werden."},
      {{ExchangeEnd::timed_out}, "Der Server antwortet nicht (Zeitüberschreitung)."},
      {{ExchangeEnd::failed},
       "Keine sichere Verbindung möglich. Prüfe Adresse, Netzwerk (ggf. VPN) und das Zertifikat "
       "des Servers."},
      {{ExchangeEnd::complete, 200, {kValid.substr(0, 10)}, ExchangeEnd::body_broken}, kBroken},
      // A broken body is a broken body even when what arrived would have been a valid answer.
      {{ExchangeEnd::complete, 200, {kValid}, ExchangeEnd::body_broken}, kBroken},
      {{ExchangeEnd::complete, 200, {}, ExchangeEnd::body_broken}, kBroken},
  };
  for (const Row& row : rows) {
    const auto run = run_check(row.script);
    ASSERT_FALSE(run.result.ok());
    EXPECT_EQ(run.result.error(), row.message);
  }
}

// `expected` is compared only when `message` is empty, so rows for refused answers leave it out.
struct AnswerRow {
  std::string body;
  std::string message;  // empty: accepted
  CheckResult expected{};
};

class AnswerJudgement : public testing::TestWithParam<AnswerRow> {};

TEST_P(AnswerJudgement, FollowsTheAnswer) {
  const AnswerRow& row = GetParam();
  const auto run = run_check(answering(row.body));
  if (row.message.empty()) {
    ASSERT_TRUE(run.result.ok()) << run.result.error();
    EXPECT_EQ(run.result.value(), row.expected);
  } else {
    ASSERT_FALSE(run.result.ok());
    EXPECT_EQ(run.result.error(), row.message);
  }
}

// `product` and `id` are placed between quotes, but `protocol` is inserted as raw JSON, which lets
// a row pass `1.0` or a quoted `"1"`.
std::string full_answer(const std::string& product, const std::string& protocol,
                        const std::string& id) {
  return R"({"product":")" + product + R"(","protocol":)" + protocol + R"(,"instanceId":")" + id +
         R"(","name":"Haus","version":"1.4"})";
}

// Each system's program names itself.
#ifdef _WIN32
constexpr const char* kTooNew =
    "Der Server ist neuer als dieses Programm. Bitte aktualisiere Verdanta für Windows.";
#else
constexpr const char* kTooNew =
    "Der Server ist neuer als dieses Programm. Bitte aktualisiere Verdanta für Linux.";
#endif
constexpr const char* kTooOld =
    "Der Server ist für dieses Programm zu alt und muss aktualisiert werden.";
constexpr const char* kBadId = "Der Server meldet eine ungültige Kennung.";

// The rows fix the order of judgement: shape, product, protocol, then id. Product `Verdanta` with
// protocol 2 and id `x` is no Verdanta server, and `verdanta` with protocol 2 and id `bad` is too
// new. Ids of 31 and 33 digits are refused, and an accepted id comes back in lower case. A name of
// only spaces and zero-width spaces becomes `Verdanta`, whereas an empty version stays empty. Line
// breaks vanish from the version, 70 name characters are cut to 60, and 40 version characters to
// 32.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerJudgement,
    testing::Values(
        AnswerRow{"<!DOCTYPE html><html><body>It works!</body></html>", kNotVerdanta},
        AnswerRow{"", kNotVerdanta},
        // A member missing or mistyped outweighs everything the other members say.
        AnswerRow{R"({"product":"verdanta","protocol":5,"instanceId":"x","name":"n"})",
                  kNotVerdanta},
        AnswerRow{R"({"product":"verdanta","protocol":5,"instanceId":"x","name":null,)"
                  R"("version":"1"})",
                  kNotVerdanta},
        AnswerRow{full_answer("Verdanta", "1", kId), kNotVerdanta},
        AnswerRow{full_answer("Verdanta", "2", "x"), kNotVerdanta},
        AnswerRow{full_answer("verdanta", "1.0", kId), kNotVerdanta},
        AnswerRow{full_answer("verdanta", R"("1")", kId), kNotVerdanta},
        AnswerRow{full_answer("verdanta", "2", kId), kTooNew},
        AnswerRow{full_answer("verdanta", "2", "bad"), kTooNew},
        AnswerRow{full_answer("verdanta", "0", kId), kTooOld},
        AnswerRow{full_answer("verdanta", "1", kId.substr(1)), kBadId},
        AnswerRow{full_answer("verdanta", "1", kId + "a"), kBadId},
        AnswerRow{full_answer("verdanta", "1", "g" + kId.substr(1)), kBadId},
        AnswerRow{full_answer("verdanta", "1", "-" + kId.substr(1)), kBadId},
        // 32 characters but more than 32 bytes: the length is counted in bytes.
        AnswerRow{full_answer("verdanta", "1", "ä" + kId.substr(2)), kBadId},
        AnswerRow{full_answer("verdanta", "1", "0123456789ABCDEF0123456789AbCdEf"), "",
                  CheckResult{"https://server.example", "Haus", "1.4",
                              "0123456789abcdef0123456789abcdef"}},
        AnswerRow{answer_with(R"("built":"2024-05-01","name":"Haus","version":"1.4")"), "",
                  CheckResult{"https://server.example", "Haus", "1.4", kId}},
        AnswerRow{answer_with(R"("name":"  \u200b \u200b ","version":"")"), "",
                  CheckResult{"https://server.example", "Verdanta", "", kId}},
        AnswerRow{answer_with(R"("name":")" + std::string(70, 'n') + R"(","version":"1.\n4")"), "",
                  CheckResult{"https://server.example", std::string(60, 'n'), "1.4", kId}},
        AnswerRow{answer_with(R"("name":"Haus","version":")" + std::string(40, 'v') + R"(")"), "",
                  CheckResult{"https://server.example", "Haus", std::string(32, 'v'), kId}}));

}  // namespace
}  // namespace verdanta::check
