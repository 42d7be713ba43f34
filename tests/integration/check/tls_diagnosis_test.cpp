/*
 * Checks what the server check reports besides its sentence when TLS fails: the kind of problem
 * and the certificates the server sent. Each test starts a server with a chosen certificate, and
 * diagnose runs the check with an extra output for the failure. The expected fingerprints come
 * from the PEM files through the openssl command, which must be on the path, so they do not rest
 * on the code under test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/curl_transport.hpp"
#include "check/http_server_check.hpp"
#include "temp_folder.hpp"
#include "test_server.hpp"

namespace verdanta::check {
namespace {

using test::Certificate;
using test::ClientDemand;
using test::TestServer;

// The user reads this same sentence for every failure here, even a refused connection; only the
// TlsFailure tells them apart.
constexpr const char* kNoConnection =
    "Keine sichere Verbindung möglich. Prüfe Adresse, Netzwerk (ggf. VPN) und das Zertifikat des "
    "Servers.";

// tls stays empty when TLS was not what failed, whether the check succeeded or never got a
// connection.
struct Diagnosed {
  Result<CheckResult> result;
  std::optional<TlsFailure> tls;
};

// The check as the program builds it for --check-server, except that it trusts the test CA and
// finds server.example on the loopback address.
Diagnosed diagnose(const TestServer& server) {
  const HttpServerCheck check(std::make_shared<const CurlTransport>(
      TransportTestSetup{TestServer::ca_file(), {server.resolve_entry("server.example")}}));
  std::optional<TlsFailure> tls;
  // The check fills tls through the reference while it runs, so both values are moved out only
  // afterwards.
  Result<CheckResult> result = check.run("server.example:" + std::to_string(server.port()), tls);
  return {std::move(result), std::move(tls)};
}

// Gives the command's output without its trailing line feeds. Errors are not reported: if openssl
// cannot run, the text is simply empty and the comparison of fingerprints fails later.
std::string run_openssl(const std::string& arguments) {
  const std::string command = "openssl " + arguments + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 256> buffer{};
  // Longer lines arrive in pieces of up to 255 characters and are joined again. A null pipe skips
  // the loop, and unique_ptr does not call pclose on it.
  while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
    out += buffer.data();
  }
  while (!out.empty() && out.back() == '\n') {
    out.pop_back();
  }
  return out;
}

// The SHA-256 fingerprints of each certificate in a PEM file, in file order, as openssl gives
// them ("AB:CD:…").
std::vector<std::string> fingerprints_of(const std::string& pem_file) {
  std::ifstream in(pem_file);
  const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string end_marker = "-----END CERTIFICATE-----";
  testing::TempFolder temp;
  std::vector<std::string> prints;
  for (std::size_t start = pem.find("-----BEGIN"); start != std::string::npos;
       start = pem.find("-----BEGIN", start + 1)) {
    const std::size_t end = pem.find(end_marker, start);
    // Each certificate gets a file of its own because openssl x509 reads only the first one in a
    // file.
    const auto one = temp / ("cert" + std::to_string(prints.size()) + ".pem");
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before openssl opens it.
    std::ofstream(one) << pem.substr(start, end + end_marker.size() - start) << '\n';
    std::string line = run_openssl("x509 -noout -fingerprint -sha256 -in " + one.string());
    // From "sha256 Fingerprint=AB:CD" this keeps "AB:CD". Without an equals sign npos + 1 wraps to
    // 0 and the line is kept whole.
    prints.push_back(line.substr(line.find('=') + 1));
  }
  return prints;
}

// Keeps the order of the chain, so comparing the lists also checks the order in which the server
// sent its certificates.
std::vector<std::string> fingerprints_in(const TlsFailure& failure) {
  std::vector<std::string> prints;
  for (const ChainCertificate& certificate : failure.chain) {
    prints.push_back(certificate.sha256);
  }
  return prints;
}

TEST(TlsDiagnosis, NamesTheReasonAndTheChainAsSentWhileTheSentenceStays) {
  struct Case {
    Certificate certificate;
    TlsProblem problem;
    std::vector<std::string> subjects;
  };
  // Only the unknown issuer's server sends two certificates, its own and then that of its CA. A
  // self-signed one counts as an unknown issuer too, although its name matches the host.
  const Case cases[] = {
      {Certificate::expired, TlsProblem::expired, {"CN=expired"}},
      {Certificate::not_yet_valid, TlsProblem::not_yet_valid, {"CN=not-yet-valid"}},
      {Certificate::wrong_host, TlsProblem::wrong_host, {"CN=wrong-host"}},
      {Certificate::unknown_issuer,
       TlsProblem::unknown_issuer,
       {"CN=unknown-issuer", "CN=Verdanta Other CA"}},
      {Certificate::self_signed, TlsProblem::unknown_issuer, {"CN=server.example"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TestServer::certificate_file(c.certificate));
    const TestServer server(c.certificate);
    const Diagnosed diagnosed = diagnose(server);
    ASSERT_FALSE(diagnosed.result.ok());
    EXPECT_EQ(diagnosed.result.error(), kNoConnection);
    ASSERT_TRUE(diagnosed.tls.has_value());
    EXPECT_EQ(diagnosed.tls->problem, c.problem) << diagnosed.tls->detail;
    EXPECT_FALSE(diagnosed.tls->detail.empty());
    EXPECT_EQ(fingerprints_in(*diagnosed.tls),
              fingerprints_of(TestServer::certificate_file(c.certificate)));
    // Asserted before the loop, which indexes the chain by the number of expected subjects.
    ASSERT_EQ(diagnosed.tls->chain.size(), c.subjects.size());
    for (std::size_t i = 0; i < c.subjects.size(); ++i) {
      EXPECT_EQ(diagnosed.tls->chain[i].subject, c.subjects[i]);
    }
  }
}

// The expired certificate has fixed dates, so its validity can be compared as literal text.
TEST(TlsDiagnosis, TellsIssuerAndValidityOfEachCertificate) {
  const TestServer server(Certificate::expired);
  const Diagnosed diagnosed = diagnose(server);
  ASSERT_TRUE(diagnosed.tls.has_value());
  ASSERT_EQ(diagnosed.tls->chain.size(), 1u);
  const ChainCertificate& certificate = diagnosed.tls->chain.front();
  EXPECT_EQ(certificate.issuer, "CN=Verdanta Test CA");
  EXPECT_EQ(certificate.not_before, "2020-01-01 00:00:00 UTC");
  EXPECT_EQ(certificate.not_after, "2020-01-31 00:00:00 UTC");
}

// Under TLS 1.3 the refusal for want of a client certificate comes only after the client's side
// of the handshake; it is a handshake failure all the same, and the check sends none.
TEST(TlsDiagnosis, ServerThatDemandsAClientCertificateFailsInTheHandshake) {
  const TestServer server(Certificate::valid, ClientDemand::certificate);
  const Diagnosed diagnosed = diagnose(server);
  ASSERT_FALSE(diagnosed.result.ok());
  EXPECT_EQ(diagnosed.result.error(), kNoConnection);
  ASSERT_TRUE(diagnosed.tls.has_value());
  EXPECT_EQ(diagnosed.tls->problem, TlsProblem::handshake) << diagnosed.tls->detail;
  // A server that trusts the test CA for its clients completes its own chain with it.
  std::vector<std::string> sent = fingerprints_of(TestServer::certificate_file(Certificate::valid));
  // The expected list is the server's own certificate followed by the CA's. at(0) throws if no
  // fingerprint could be read, where an index would be undefined.
  sent.push_back(fingerprints_of(TestServer::ca_file()).at(0));
  EXPECT_EQ(fingerprints_in(*diagnosed.tls), sent);
}

// Covers both ways to an empty diagnosis: a check that succeeds, and a connection refused before
// any handshake. The second still gives the sentence used for TLS failures.
TEST(TlsDiagnosis, NothingWhereTlsDidNotFail) {
  {
    const TestServer server;
    const Diagnosed diagnosed = diagnose(server);
    EXPECT_TRUE(diagnosed.result.ok());
    EXPECT_FALSE(diagnosed.tls.has_value());
  }
  // Port and resolve entry are read while the server lives; once it is reset, the same address
  // refuses the connection.
  std::optional<TestServer> gone(std::in_place);
  const HttpServerCheck check(std::make_shared<const CurlTransport>(
      TransportTestSetup{TestServer::ca_file(), {gone->resolve_entry("server.example")}}));
  const std::string address = "server.example:" + std::to_string(gone->port());
  gone.reset();
  std::optional<TlsFailure> tls;
  const auto result = check.run(address, tls);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), kNoConnection);
  EXPECT_FALSE(tls.has_value());
}

}  // namespace
}  // namespace verdanta::check
