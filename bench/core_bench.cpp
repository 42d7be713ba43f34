// Core paths that run on every command or at every start: address rules, URL parsing, text
// cleaning, reading a server's answer and reading and writing the profiles file.
#include <benchmark/benchmark.h>

#include <string>

#include "check/address_rules.hpp"
#include "check/answer.hpp"
#include "profiles/store_text.hpp"
#include "text/text_cleaning.hpp"
#include "url/url.hpp"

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
