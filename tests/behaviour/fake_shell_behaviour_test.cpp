// The window behaviours on the in-memory shell: the window rules' hooks and redirect, played
// directly, without an engine.
#include <gtest/gtest.h>

#include <memory>

#include "fake_shell/fake_shell.hpp"
#include "hand_out_recorder.hpp"
#include "temp_folder.hpp"
#include "window_behaviours.hpp"

namespace verdanta::behaviour {
namespace {

// Hands the behaviours the recorder as their shell, while the page's side (loads, navigations,
// popups) is played on the fake shell beneath it. What the fake cannot show fails the test through
// cannot().
class FakeShellUnderTest final : public ShellUnderTest {
 public:
  shell::Shell& shell() override { return recorder_; }
  std::vector<std::string> handed_out() override { return recorder_.handed_out(); }
  std::string origin() override { return "https://server.example"; }
  std::string foreign_origin() override { return "https://foreign.example"; }
  std::filesystem::path data_folder() override { return data_.path(); }

  // The work is queued and run before this returns, so a behaviour can check its effects straight
  // away.
  void as_command(const std::function<void()>& work) override {
    fake_.spawn(work);
    fake_.run_spawned();
  }
  // Nothing happens later on this shell: what was played has happened.
  bool until(const std::function<bool()>& done) override { return done(); }
  void settle() override {}

  // Only stores the outcome; wait_for_first_load plays it later, once the window exists.
  void fail_first_load(FirstLoadFailure failure) override {
    switch (failure) {
      case FirstLoadFailure::refused:
        first_load_ = {false, shell::WebErrorStatus::cannot_connect, 0};
        break;
      case FirstLoadFailure::timed_out:
        first_load_ = {false, shell::WebErrorStatus::timeout, 0};
        break;
      case FirstLoadFailure::bad_gateway:
        // The load itself succeeds here, because the gateway did answer; only the status 502 tells
        // of the failure.
        first_load_ = {true, shell::WebErrorStatus::unknown, 502};
        break;
    }
  }
  void fail_first_load_at_once() override {
    // Here the fake is told beforehand how the next first load ends, so no later finish_load is
    // needed.
    fake_.end_next_first_load({false, shell::WebErrorStatus::cannot_connect, 0});
    ended_at_once_ = true;
  }
  void wait_for_first_load(const std::string& label) override {
    // The exchange clears the flag, so just one wait is skipped; without it the load that had
    // already ended would be finished a second time.
    if (!std::exchange(ended_at_once_, false)) {
      fake_.finish_load(label, first_load_);
    }
  }

  std::string window_title(const std::string& label) override {
    const auto window = fake_.window(label);
    return window ? window->title : "";
  }
  std::optional<shell::Rgb> title_bar_color(const std::string& label) override {
    const auto window = fake_.window(label);
    // Empty for an unknown window as well as for one whose title bar has no colour.
    return window ? window->title_bar_color : std::nullopt;
  }

  void page_navigates(const std::string& label, const std::string& address, bool gesture) override {
    // The two trailing values mark a top-level navigation that the server's own document started.
    fake_.play_navigation(label, {address, gesture, true, true});
  }
  bool page_opens_popup(const std::string& label, const std::string& address) override {
    fake_.play_new_window(label, {address, true, true, true});
    return false;  // the fake shell makes no popup windows
  }
  std::optional<std::string> popup_address() override { return std::nullopt; }
  void popup_navigates(const std::string&) override { cannot(); }

  // A failure added by cannot() does not end the function, so a value must still be returned.
  bool download_is_cancelled(const std::string&) override { return cannot(), false; }
  bool download_left_a_file() override { return cannot(), true; }
  PermissionAnswers page_asks_permissions(const std::string&) override {
    cannot();
    return {};
  }
  BridgeOutcome bridge_call_from(const std::string&) override {
    cannot();
    return {};
  }
  void place_window(const std::string&, const Geometry&) override { cannot(); }
  Geometry window_geometry(const std::string&) override {
    cannot();
    return {};
  }

 private:
  static void cannot() { ADD_FAILURE() << "the table says the fake shell cannot show this"; }

  testing::TempFolder data_;
  shell::FakeShell fake_;
  // Declared after fake_, which it is built on: members are initialised in order of declaration
  // and destroyed in reverse.
  HandOutRecorder recorder_{fake_};
  // Without a call to fail_first_load the first load succeeds with status 200.
  shell::LoadOutcome first_load_{true, shell::WebErrorStatus::unknown, 200};
  bool ended_at_once_ = false;
};

}  // namespace
}  // namespace verdanta::behaviour

int main(int argc, char** argv) {
  using namespace verdanta::behaviour;
  // Each call of the factory makes a new object, so no load outcome or recorded hand-out carries
  // over from an earlier one.
  return run_window_behaviours(
      ShellKind::fake, [] { return std::make_unique<FakeShellUnderTest>(); }, argc, argv);
}
