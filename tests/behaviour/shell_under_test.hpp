#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "profiles/profile.hpp"
#include "shell/shell.hpp"

namespace verdanta::behaviour {

// The shells the window behaviours run against, one test program each.
enum class ShellKind { fake, gtk, win32 };

enum class FirstLoadFailure { refused, timed_out, bad_gateway };

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Geometry&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Geometry& geometry) {
    return out << geometry.width << "x" << geometry.height << " at " << geometry.x << ","
               << geometry.y;
  }
};

// What a page got when it asked for the notification and the location permission.
struct PermissionAnswers {
  std::string notifications;  // "granted" or "denied"
  std::string geolocation;
  bool user_was_asked = false;
  bool operator==(const PermissionAnswers&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const PermissionAnswers& answers) {
    return out << "notifications " << answers.notifications << ", geolocation "
               << answers.geolocation << (answers.user_was_asked ? ", asked" : ", not asked");
  }
};

// How the command bridge answered a call from a page.
struct BridgeOutcome {
  bool reached_the_commands = false;
  std::string answer;  // the value the page's promise resolved or rejected with, as JSON
};

// One shell as the window behaviours see it: the shell the window rules talk to, and what a page,
// the server and the user do in its windows. Each driver plays these on its own shell and waits
// for what it plays to have happened there; every wait ends after the shell's patience.
class ShellUnderTest {
 public:
  virtual ~ShellUnderTest() = default;

  // The shell that the window rules are given; what they hand out is recorded, not launched.
  virtual shell::Shell& shell() = 0;
  virtual std::vector<std::string> handed_out() = 0;
  // The server the profile points to, and a foreign one.
  virtual std::string origin() = 0;
  virtual std::string foreign_origin() = 0;
  virtual std::filesystem::path data_folder() = 0;

  // Runs `work` on the command runtime, as a command does, while the UI thread runs; by default
  // through the shell's spawn, waiting with `until`.
  virtual void as_command(const std::function<void()>& work);
  // Runs the UI thread until `done` holds; false when it never did.
  virtual bool until(const std::function<bool()>& done) = 0;
  // Gives work that must not happen (a hand-out, a second window) the time to show itself.
  virtual void settle() = 0;

  // The next window's first load ends so; without it, it succeeds.
  virtual void fail_first_load(FirstLoadFailure failure) = 0;
  // ... and fails before anything else has happened, before the shell has answered for the
  // window.
  virtual void fail_first_load_at_once() = 0;
  // Waits until the window's first load has ended (after an offline redirect, its second).
  virtual void wait_for_first_load(const std::string& label) = 0;

  virtual std::string window_title(const std::string& label) = 0;
  virtual std::optional<shell::Rgb> title_bar_color(const std::string& label) = 0;

  // The window's page goes to `address` as a top-level navigation, started by a click (gesture)
  // or by itself; returns once the shell has decided.
  virtual void page_navigates(const std::string& label, const std::string& address,
                              bool gesture) = 0;
  // The page opens a window of `address` on the user's click; true once a popup shows it.
  virtual bool page_opens_popup(const std::string& label, const std::string& address) = 0;
  // The popup's page goes to `address` on the user's click; returns once the shell has decided.
  virtual void popup_navigates(const std::string& address) = 0;
  // The popup's address; nothing when no popup is open.
  virtual std::optional<std::string> popup_address() = 0;

  // The page starts a download of the server's and the user cancels the question; true when the
  // user was asked.
  virtual bool download_is_cancelled(const std::string& label) = 0;
  // Whether anything was written for the download.
  virtual bool download_left_a_file() = 0;
  virtual PermissionAnswers page_asks_permissions(const std::string& label) = 0;
  // A window with the bridge shows the page at `address`, which calls a command.
  virtual BridgeOutcome bridge_call_from(const std::string& address) = 0;
  // The user moves and sizes the window; its geometry as the shell shows it.
  virtual void place_window(const std::string& label, const Geometry& geometry) = 0;
  virtual Geometry window_geometry(const std::string& label) = 0;
};

}  // namespace verdanta::behaviour
