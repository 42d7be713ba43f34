#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verdanta::test {

// The certificate a test server presents (made by tools/test-certs.sh).
enum class Certificate { valid, self_signed, expired, not_yet_valid, wrong_host, unknown_issuer };

// What the test server asks of a client during the TLS handshake.
enum class ClientDemand { nothing, certificate };

// One request as the server saw it.
struct RecordedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  // The value of the first header of that name (case-insensitive), or nothing.
  const std::string* header(std::string_view name) const;
};

// The local Verdanta test server (tools/test-server) on 127.0.0.1 with a free port, in its own
// temporary folder. Starting blocks until it listens; the destructor stops it and removes the
// folder. Certificates are made once per process.
class TestServer {
 public:
  explicit TestServer(Certificate certificate = Certificate::valid,
                      ClientDemand demand = ClientDemand::nothing);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  // The test CA that signed every certificate but the self-signed and the unknown issuer's.
  static std::string ca_file();
  // The PEM file of a certificate as the server presents it (for unknown_issuer a chain of two).
  static std::string certificate_file(Certificate certificate);
  // "host:port:127.0.0.1", the resolve entry that leads `host` to this server.
  std::string resolve_entry(std::string_view host) const;

  // Replaces the behaviour (the JSON object described in tools/test-server/README.md); the next
  // request follows it.
  void configure(const std::string& behaviour_json) const;
  // The requests so far, in the order they arrived.
  std::vector<RecordedRequest> requests() const;
  // The raw log lines (requests and events such as how much of a huge body was sent).
  std::vector<std::string> log_lines() const;

 private:
  void stop();

  std::string folder_;
  int pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

}  // namespace verdanta::test
