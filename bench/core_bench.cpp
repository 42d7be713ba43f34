// Core paths that run on every command or at every start: address rules, URL parsing, text
// cleaning, reading a server's answer, reading and writing the profiles file, and the selection
// page's `state` snapshot, the last three also at the size of large profile lists.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "check/address_rules.hpp"
#include "check/answer.hpp"
#include "commands/browser_data_cleanup.hpp"
#include "commands/command_table.hpp"
#include "fake_shell/fake_shell.hpp"
#include "profiles/store_file.hpp"
#include "profiles/store_text.hpp"
#include "text/text_cleaning.hpp"
#include "url/url.hpp"
#include "window_rules/selection_window.hpp"

namespace {

using namespace verdanta;

// The input stays a C string, so turning it into a string_view is part of each timed run;
// DoNotOptimize keeps the compiler from dropping a result that nobody reads.
void AddressToOrigin(benchmark::State& state, const char* input) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(check::address_to_origin(input));
  }
}
BENCHMARK_CAPTURE(AddressToOrigin, plain, "server.example");
BENCHMARK_CAPTURE(AddressToOrigin, with_path, "  Server.Example:8443/app/login?x=1#top  ");
BENCHMARK_CAPTURE(AddressToOrigin, international, "https://Bücher.example");
BENCHMARK_CAPTURE(AddressToOrigin, ipv6, "https://[::1]:8443/");

void ParseUrl(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(url::parse("https://user@server.example:8443/a/./b/../c?q=1#frag"));
  }
}
BENCHMARK(ParseUrl);

void CleanName(benchmark::State& state) {
  // A hex escape swallows every hex digit after it, so the letter that follows one here must not
  // be 0-9 or a-f.
  const std::string name = "  B\xc3\xbcro \xe2\x80\x8bmit einem recht langen Namen \xe2\x80\xae   ";
  for (auto _ : state) {
    benchmark::DoNotOptimize(text::clean_text(name, 40));
  }
}
BENCHMARK(CleanName);

void ReadAnswer(benchmark::State& state) {
  // "built" is none of the five required members, so this body also times the path for ignored
  // ones.
  const std::string body =
      R"({"product":"verdanta","protocol":1,"instanceId":"0123456789abcdef0123456789ABCDEF",)"
      R"("name":"Verdanta im B\u00fcro","version":"2.4.1","built":"2026-11-02"})";
  for (auto _ : state) {
    benchmark::DoNotOptimize(check::read_answer(body));
  }
}
BENCHMARK(ReadAnswer);

profiles::Store store_of(std::size_t count) {
  profiles::Store store;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    // Pads the id to 24 characters whatever the number: 7 gives 23 times "a" and then "7".
    store.profiles.push_back({std::string(24 - n.size(), 'a') + n, "Profil " + n, "green",
                              "https://server" + n + ".example", std::string(32, 'f')});
  }
  store.pending_delete.push_back(std::string(24, 'b'));
  return store;
}

void WriteStoreText(benchmark::State& state) {
  const auto store = store_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(profiles::write_store_text(store));
  }
}
BENCHMARK(WriteStoreText)->Arg(1)->Arg(100);

// A folder of its own below the temporary folder, removed at the end.
class BenchFolder {
 public:
  BenchFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("verdanta-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~BenchFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Start-up's read of the profiles file, from the file system's cache.
void LoadProfilesFile(benchmark::State& state) {
  BenchFolder folder;
  profiles::ProfilesFile file(folder.path() / "profiles.json");
  auto store = store_of(static_cast<std::size_t>(state.range(0)));
  store.pending_delete.clear();  // nothing for the load to delete or rewrite
  if (!profiles::save_store(store, file)) {
    state.SkipWithError("could not write the profiles file");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(profiles::load_store(file.path, folder.path() / "data"));
  }
}

// Every change a command makes: the whole file through its temporary file.
void SaveProfilesFile(benchmark::State& state) {
  BenchFolder folder;
  profiles::ProfilesFile file(folder.path() / "profiles.json");
  const auto store = store_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    if (!profiles::save_store(store, file)) {
      state.SkipWithError("could not write the profiles file");
      return;
    }
  }
}

class NoServerCheck final : public check::ServerCheck {
 public:
  Result<check::CheckResult> run(std::string_view) const override {
    return fail("Der Server ist nicht erreichbar.");
  }
};

// The selection page's snapshot through the command table, as the bridge calls it; the shell is
// the in-memory one, so a window look-up costs no trip to a UI thread.
void StateCommand(benchmark::State& state) {
  BenchFolder folder;
  AppState app(profiles::ProfilesFile(folder.path() / "profiles.json"), folder.path() / "data",
               profiles::NoPolicy{}, store_of(static_cast<std::size_t>(state.range(0))), {});
  commands::BrowserDataCleanup cleanup(app);
  shell::FakeShell shell;
  shell.add_window(std::string(window_rules::kSelectionWindowLabel), "verdanta://app/index.html");
  NoServerCheck check;
  commands::Context context{app, shell, check, cleanup,
                            std::string(window_rules::kSelectionWindowLabel)};
  for (auto _ : state) {
    auto reply = commands::run_command("state", nlohmann::json::object(), context);
    if (!reply.ok) {
      state.SkipWithError("state was refused");
      return;
    }
    benchmark::DoNotOptimize(reply);
  }
}

BENCHMARK(LoadProfilesFile)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveProfilesFile)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StateCommand)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void ReadStoreText(benchmark::State& state) {
  // Written once before the loop, so that only reading is timed, on exactly the text the writer
  // produces.
  const auto text = profiles::write_store_text(store_of(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    benchmark::DoNotOptimize(profiles::read_store_text(text));
  }
}
BENCHMARK(ReadStoreText)->Arg(1)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
