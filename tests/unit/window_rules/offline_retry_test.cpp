#include "window_rules/offline_retry.hpp"

#include <gtest/gtest.h>

namespace verdanta::window_rules {
namespace {

using namespace std::chrono_literals;
const OfflineRetry::Clock::time_point t0{};

TEST(OfflineRetry, AWindowOnItsServersPagesIsNeverSentAnywhere) {
  OfflineRetry retry;
  EXPECT_FALSE(retry.on_news());
  EXPECT_FALSE(retry.on_focus(t0 + 1h));
  retry.shown(false, t0);
  EXPECT_FALSE(retry.on_news());
  EXPECT_FALSE(retry.on_focus(t0 + 1h));
  // Back on the server after the offline page.
  retry.shown(true, t0);
  retry.shown(false, t0 + 1s);
  EXPECT_FALSE(retry.on_news());
  EXPECT_FALSE(retry.on_focus(t0 + 1h));
}

TEST(OfflineRetry, NewsBringsOneTryForEachArrivalOnTheOfflinePage) {
  OfflineRetry retry;
  retry.shown(true, t0);
  EXPECT_TRUE(retry.on_news());
  // Networks report in bursts; the try is under way.
  EXPECT_FALSE(retry.on_news());
  EXPECT_FALSE(retry.on_focus(t0 + 1h));
  // The try failed: the window is back on the offline page, and the next news tries again.
  retry.shown(true, t0 + 5s);
  EXPECT_TRUE(retry.on_news());
}

TEST(OfflineRetry, FocusTriesOnlyAfterAMinuteOnTheOfflinePage) {
  OfflineRetry retry;
  retry.shown(true, t0);
  EXPECT_FALSE(retry.on_focus(t0 + 59s));
  EXPECT_TRUE(retry.on_focus(t0 + 60s));
  EXPECT_FALSE(retry.on_focus(t0 + 120s));
  // A failed try starts the minute anew.
  retry.shown(true, t0 + 121s);
  EXPECT_FALSE(retry.on_focus(t0 + 150s));
  EXPECT_TRUE(retry.on_focus(t0 + 181s));
}

}  // namespace
}  // namespace verdanta::window_rules
