#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "platform/hand_over.hpp"
#include "platform/windows/single_instance.hpp"

namespace verdanta::platform {
namespace {

// A later start hands over its records (the address included) to the first process; also when
// it came and went before the first listened: during the first's set-up.
TEST(SingleInstance, ALaterStartHandsOverItsRecordsAlsoBeforeTheFirstListens) {
  const std::wstring id = L"org.verdanta.SingleInstanceTest";
  auto first = SingleInstance::claim(id, "");
  ASSERT_TRUE(first) << first.error();
  ASSERT_NE(*first, nullptr);
  const HandOver sent{
      {"verdanta:https://server.example/a b"}, std::nullopt, "https://server.example/a%20b"};
  auto second = SingleInstance::claim(id, encode_hand_over(sent));
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(*second, nullptr);

  std::mutex lock;
  std::condition_variable arrived;
  std::optional<std::string> received;
  (*first)->listen([&](std::string message) {
    const std::lock_guard guard(lock);
    received = std::move(message);
    arrived.notify_all();
  });
  std::unique_lock guard(lock);
  ASSERT_TRUE(
      arrived.wait_for(guard, std::chrono::seconds(30), [&] { return received.has_value(); }));
  EXPECT_EQ(decode_hand_over(*received), sent) << received->size() << " bytes";
}

}  // namespace
}  // namespace verdanta::platform
