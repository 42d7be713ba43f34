#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/browser_data_cleanup.hpp"
#include "commands/command_table.hpp"
#include "fake_shell/fake_shell.hpp"
#include "profiles/store_text.hpp"
#include "scripted_server_check.hpp"
#include "temp_folder.hpp"

namespace verdanta::commands {

inline constexpr std::string_view kSelectionPage = "verdanta://app/index.html";
inline constexpr std::string_view kSaveFailure =
    "Die Serverprofile konnten nicht gespeichert werden: ";

// One running program as the commands see it: an AppState over files in a temporary folder, the
// fake shell with the selection window open on our page, and a scripted server check.
class CommandTest : public ::testing::Test {
 protected:
  void start(profiles::Policy policy = profiles::NoPolicy{}, profiles::Store store = {},
             AppState::StartValues values = {},
             std::chrono::milliseconds pause = std::chrono::milliseconds(1)) {
    state_.emplace(profiles_file_, data_folder_, std::move(policy), std::move(store),
                   std::move(values));
    cleanup_.emplace(*state_, pause);
    shell_.add_window("selector", std::string(kSelectionPage));
  }
  void TearDown() override {
    if (cleanup_) {
      cleanup_->wait_until_idle();
    }
  }

  Reply call(std::string_view command, const nlohmann::json& args = nlohmann::json::object(),
             std::string caller = "selector") {
    Context context{*state_, shell_, check_, *cleanup_, std::move(caller)};
    return run_command(command, args, context);
  }

  profiles::Store in_memory() { return *state_->lock_store(); }
  std::optional<profiles::Store> on_disk() {
    if (!std::filesystem::exists(profiles_file_)) {
      return std::nullopt;
    }
    return profiles::read_store_text(testing::read_bytes(profiles_file_));
  }
  // Makes every save fail, also for root: a folder stands where the temporary file goes.
  void block_saving() {
    std::filesystem::create_directories(profiles_file_.parent_path() / "profiles.tmp");
  }
  std::size_t checks() const { return check_.asked().size(); }

  testing::TempFolder temp_;
  std::filesystem::path profiles_file_ = temp_ / "config" / "profiles.json";
  std::filesystem::path data_folder_ = temp_ / "data";
  shell::FakeShell shell_;
  window_rules::ScriptedServerCheck check_;
  std::optional<AppState> state_;
  std::optional<BrowserDataCleanup> cleanup_;
};

// The error of a refused reply as the page receives it; "" when the call succeeded.
inline std::string refusal(const Reply& reply) {
  return reply.ok || !reply.value.is_string() ? "" : reply.value.get<std::string>();
}

}  // namespace verdanta::commands
