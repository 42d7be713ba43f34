#include "test_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

extern char** environ;

namespace verdanta::test {

namespace {

namespace fs = std::filesystem;

std::string make_temp_folder(const char* prefix) {
  const fs::path base = fs::temp_directory_path();
  std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  return pattern;
}

// Made once per process: openssl takes a moment, and every server can share them.
class Certificates {
 public:
  static const Certificates& get() {
    // Initialised on first use, and only once even if several threads arrive together. If the
    // constructor throws, the next call tries again.
    static const Certificates certificates;
    return certificates;
  }
  std::string folder;
  // False for a folder named by the environment, which belongs to someone else and must survive
  // this process.
  bool made_here = true;

  ~Certificates() {
    if (made_here) {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  }

 private:
  // A test run inside a private world that already trusts a test CA (tools/e2e-namespace.sh)
  // names that CA's folder in VERDANTA_TEST_CERTS, so that the server presents what is trusted.
  Certificates() {
    // An empty variable counts as unset.
    if (const char* given = std::getenv("VERDANTA_TEST_CERTS"); given != nullptr && *given) {
      folder = given;
      made_here = false;
      return;
    }
    folder = make_temp_folder("verdanta-certs-");
    const std::string command =
        std::string(VERDANTA_SOURCE_DIR) + "/tools/test-certs.sh '" + folder + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      throw std::runtime_error("tools/test-certs.sh failed");
    }
  }
};

const char* certificate_name(Certificate certificate) {
  switch (certificate) {
    case Certificate::valid:
      return "server";
    case Certificate::self_signed:
      return "self-signed";
    case Certificate::expired:
      return "expired";
    case Certificate::not_yet_valid:
      return "not-yet-valid";
    case Certificate::wrong_host:
      return "wrong-host";
    case Certificate::unknown_issuer:
      return "unknown-issuer";
  }
  return "server";
}

// Reads the server's first line ("PORT n"); Python and the certificates can take a while to
// load on a busy machine.
int read_port(int fd) {
  std::string line;
  constexpr int kStartLimitMs = 30000;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
      return 0;
    }
    char buffer[64];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      return 0;
    }
    line.append(buffer, static_cast<std::size_t>(got));
  }
  if (!line.starts_with("PORT ")) {
    return 0;
  }
  return std::atoi(line.c_str() + 5);
}

}  // namespace

// Ignores case, so "content-type" finds "Content-Type". The first match wins when a name repeats,
// and the pointer is good only while `headers` stays unchanged.
const std::string* RecordedRequest::header(std::string_view name) const {
  const auto same = [name](const std::string& candidate) {
    return std::equal(candidate.begin(), candidate.end(), name.begin(), name.end(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
  };
  for (const auto& [key, value] : headers) {
    if (same(key)) {
      return &value;
    }
  }
  return nullptr;
}

std::string TestServer::ca_file() {
  return Certificates::get().folder + "/ca.pem";
}

std::string TestServer::certificate_file(Certificate certificate) {
  return Certificates::get().folder + "/" + certificate_name(certificate) + ".pem";
}

TestServer::TestServer(Certificate certificate, ClientDemand demand)
    : folder_(make_temp_folder("verdanta-server-")) {
  const std::string certs = Certificates::get().folder + "/" + certificate_name(certificate);
  const std::string script =
      std::string(VERDANTA_SOURCE_DIR) + "/tools/test-server/verdanta_test_server.py";
  std::vector<std::string> args = {"/usr/bin/python3",
                                   script,
                                   "--cert",
                                   certs + ".pem",
                                   "--key",
                                   certs + ".key",
                                   "--config",
                                   folder_ + "/behaviour.json",
                                   "--log",
                                   folder_ + "/requests.log"};
  if (demand == ClientDemand::certificate) {
    args.insert(args.end(), {"--require-client-certificate", ca_file()});
  }
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  // The server's standard input is a pipe that only this process holds open: if the test dies
  // without running the destructor, the server sees it close and stops.
  int out[2];
  int in[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (pipe2(in, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error("pipe failed");
  }
  stdin_ = in[1];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(in[0]);
  if (spawned != 0) {
    close(out[0]);
    stop();
    throw std::runtime_error("cannot start the test server");
  }
  pid_ = pid;
  port_ = read_port(out[0]);
  close(out[0]);
  if (port_ == 0) {
    stop();
    throw std::runtime_error("the test server did not start");
  }
}

TestServer::~TestServer() {
  stop();
}

void TestServer::stop() {
  // Only a real process id may reach kill(): -1 would address every process this user may signal.
  // Resetting it also makes a second stop() harmless.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // Reaps the child and makes sure it is gone before its folder is removed.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (stdin_ >= 0) {
    close(stdin_);
    stdin_ = -1;
  }
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::string TestServer::resolve_entry(std::string_view host) const {
  return std::string(host) + ":" + std::to_string(port_) + ":127.0.0.1";
}

void TestServer::configure(const std::string& behaviour_json) const {
  // Written aside and moved in place, so that the server never reads half a file.
  const std::string target = folder_ + "/behaviour.json";
  const std::string temporary = target + ".tmp";
  {
    // The inner block closes the stream, so the bytes are written out before the rename.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << behaviour_json;
  }
  fs::rename(temporary, target);
}

std::vector<std::string> TestServer::log_lines() const {
  std::ifstream file(folder_ + "/requests.log");
  std::vector<std::string> lines;
  // A last line without its newline is still being written; the next look reads it whole.
  for (std::string line; std::getline(file, line) && !file.eof();) {
    lines.push_back(line);
  }
  return lines;
}

// Parses the whole log anew on each call, so the result covers everything since the server
// started, in log order.
std::vector<RecordedRequest> TestServer::requests() const {
  std::vector<RecordedRequest> requests;
  for (const std::string& line : log_lines()) {
    const auto entry = nlohmann::json::parse(line);
    // Entries without a method are not requests and are left out.
    if (!entry.contains("method")) {
      continue;
    }
    RecordedRequest request{entry["method"], entry["target"], {}};
    // Headers are kept as pairs in a list, so repeated names and their order survive.
    for (const auto& header : entry["headers"]) {
      request.headers.emplace_back(header[0], header[1]);
    }
    requests.push_back(std::move(request));
  }
  return requests;
}

}  // namespace verdanta::test
