/*
 * Checks the German fullscreen notice, which quotes the host without its scheme, adds the port
 * when the origin carries one, and says how to leave.
 */
#include "window_rules/fullscreen_notice.hpp"

#include <gtest/gtest.h>

namespace verdanta::window_rules {
namespace {

TEST(FullscreenNotice, NamesTheServersHostAndPort) {
  EXPECT_EQ(fullscreen_notice("https://server.example"),
            "\u201eserver.example\u201c wird im Vollbild angezeigt. Mit Esc verlässt du den "
            "Vollbildmodus.");
  EXPECT_EQ(fullscreen_notice("https://server.example:8443"),
            "\u201eserver.example:8443\u201c wird im Vollbild angezeigt. Mit Esc verlässt du den "
            "Vollbildmodus.");
}

}  // namespace
}  // namespace verdanta::window_rules
