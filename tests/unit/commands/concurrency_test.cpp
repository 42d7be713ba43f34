// Many commands of every kind on many threads against one AppState, with the clean-up threads
// running beside them. Built a second time with ThreadSanitizer, which reports any data race or
// lock-order inversion; a watchdog turns a deadlock into a failure instead of a hang.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "command_fixture.hpp"
#include "commands/profile_lookup.hpp"
#include "profiles/profile_id.hpp"

namespace verdanta::commands {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr int kServers = 5;
constexpr int kWorkers = 6;
constexpr int kCallsPerWorker = 120;

std::string origin_of(int server) {
  return "https://s" + std::to_string(server) + ".example";
}

// Ends the process when the work is not done in time: a deadlock must fail, not hang.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds bound)
      : thread_([this, bound] {
          std::unique_lock guard(lock_);
          if (!done_cv_.wait_for(guard, bound, [this] { return done_; })) {
            std::fprintf(stderr, "commands still running after %llds: deadlock?\n",
                         static_cast<long long>(bound.count()));
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard guard(lock_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

class Concurrency : public CommandTest {
 protected:
  // The instance that answers at each server now; a changing one makes trust_server succeed.
  std::string instance_at(const std::string& origin) {
    std::lock_guard guard(instances_lock_);
    return instances_[origin];
  }
  void change_installation(int server) {
    const auto origin = origin_of(server);
    std::lock_guard guard(instances_lock_);
    instances_[origin] = profiles::new_id() + profiles::new_id().substr(0, 8);
    check_.answer(origin, check::CheckResult{origin, "S", "1", instances_[origin]});
  }

  std::string some_id(std::mt19937& random) {
    const auto store = in_memory();
    if (store.profiles.empty() || random() % 8 == 0) {
      return "0123456789abcdef01234567";
    }
    return store.profiles[random() % store.profiles.size()].id;
  }

  // One call of a random command, as the selection page (or a stray window) would make it.
  void random_call(std::mt19937& random) {
    const int server = static_cast<int>(random() % kServers);
    static const char* const kColors[] = {"blue", "green", "red", "violet", "orange", "slate"};
    const std::string color = kColors[random() % 6];
    switch (random() % 10) {
      case 0:
        call("state");
        break;
      case 1:
        call("check_server", {{"address", origin_of(server)}});
        break;
      case 2:
      case 3:
        call("add_profile", {{"origin", origin_of(server)},
                             {"instanceId", instance_at(origin_of(server))},
                             {"name", "Server " + std::to_string(server)},
                             {"color", color}});
        break;
      case 4:
        call("update_profile", {{"id", some_id(random)}, {"name", "Umbenannt"}, {"color", color}});
        break;
      case 5:
        call("remove_profile", {{"id", some_id(random)}});
        break;
      case 6: {
        // Trusts whatever answers at the profile's origin now, as the page passes it back.
        const auto id = some_id(random);
        std::string origin = origin_of(server);
        {
          auto store = state_->lock_store();
          if (const auto* profile = find_profile(*store, id)) {
            origin = profile->origin;
          }
        }
        call("trust_server", {{"id", id}, {"instanceId", instance_at(origin)}});
        break;
      }
      case 7:
        if (call("open_profile", {{"id", some_id(random)}}).ok) {
          // Opening a profile closes the selection window; the user brings it back.
          shell_.add_window("selector", std::string(kSelectionPage));
        }
        break;
      case 8:
        call("ensure_managed");
        break;
      default:
        // The user closes a server window, or a web view writes its browser data.
        if (random() % 2) {
          shell_.destroy_window("server-" + some_id(random));
        } else {
          testing::write_bytes(data_folder_ / "profiles" / some_id(random) / "cookies.sqlite", "x");
        }
        break;
    }
  }

  void run_workers() {
    Watchdog watchdog(240s);
    std::vector<std::thread> workers;
    workers.emplace_back([this] {
      std::mt19937 random(99);
      for (int round = 0; round < kCallsPerWorker; ++round) {
        change_installation(static_cast<int>(random() % kServers));
        std::this_thread::sleep_for(1ms);
      }
    });
    for (int worker = 0; worker < kWorkers; ++worker) {
      workers.emplace_back([this, worker] {
        std::mt19937 random(static_cast<unsigned>(worker));
        for (int round = 0; round < kCallsPerWorker; ++round) {
          random_call(random);
        }
      });
    }
    for (auto& worker : workers) {
      worker.join();
    }
    cleanup_->wait_until_idle();
  }

  void expect_invariants() {
    const auto store = in_memory();
    std::set<std::string> origins;
    std::set<std::string> instances;
    std::set<std::string> ids;
    for (const auto& profile : store.profiles) {
      EXPECT_TRUE(profiles::is_valid_id(profile.id)) << profile.id;
      EXPECT_TRUE(ids.insert(profile.id).second) << "two profiles with id " << profile.id;
      EXPECT_TRUE(origins.insert(profile.origin).second) << "two profiles at " << profile.origin;
      EXPECT_TRUE(instances.insert(profile.instance_id).second)
          << "two profiles of installation " << profile.instance_id;
    }
    // Every clean-up has ended and could delete its folder.
    EXPECT_TRUE(store.pending_delete.empty());
    EXPECT_EQ(on_disk(), store);
  }

  std::mutex instances_lock_;
  std::map<std::string, std::string> instances_;
};

TEST_F(Concurrency, CommandsOfEveryKindKeepTheStoreConsistent) {
  start(profiles::NoPolicy{}, {}, {"Hinweis.", std::nullopt, false});
  for (int server = 0; server < kServers; ++server) {
    change_installation(server);
  }
  check_.during_check([] { std::this_thread::yield(); });
  run_workers();
  expect_invariants();
}

TEST_F(Concurrency, AdministratorsProfileIsCreatedOnce) {
  start(profiles::PrescribedServer{origin_of(0), std::nullopt, std::nullopt}, {},
        {std::nullopt, std::nullopt, true});
  for (int server = 0; server < kServers; ++server) {
    change_installation(server);
  }
  check_.during_check([] { std::this_thread::yield(); });
  run_workers();
  expect_invariants();
  EXPECT_LE(in_memory().profiles.size(), 1u);
}

// The same storm with the shell's operations on a UI thread of the fake's own: every command that
// needs a window waits for that thread, as it would for a real shell's. Where lock checks are
// built in, a wait under a state lock ends the test.
TEST_F(Concurrency, CommandsWaitForARealUiThreadUnderNoStateLock) {
  start(profiles::NoPolicy{}, {}, {"Hinweis.", std::nullopt, false});
  shell_.start_ui_thread();
  for (int server = 0; server < kServers; ++server) {
    change_installation(server);
  }
  check_.during_check([] { std::this_thread::yield(); });
  run_workers();
  expect_invariants();
}

}  // namespace
}  // namespace verdanta::commands
