// Audio and video of a server page play with the media support the program installs.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "server_window_fixture.hpp"

namespace verdanta::window_rules {
namespace {

using ServerWindowMediaTest = ServerWindowFixture;

// A short WAV plays: its time advances past its start.
TEST_F(ServerWindowMediaTest, AudioPlays) {
  open("/audio");
  run("document.getElementById('audio').play()"
      ".catch((e) => { document.title = 'abgelehnt ' + e.name; })");
  EXPECT_TRUE(pump_until([&] {
    const auto title = page_title();
    return title.starts_with("Zeit ") && std::stod(title.substr(5)) >= 0.5;
  })) << page_title();
}

}  // namespace
}  // namespace verdanta::window_rules
