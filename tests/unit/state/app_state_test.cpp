/*
 * Covers the values handed to the first window at start. start_values derives them from policy,
 * store and notice, and AppState then gives each of them out a single time. The first test checks
 * the derivation case by case, the second the handing out, with values set by hand so that all
 * three are present at once.
 */
#include "state/app_state.hpp"

#include <gtest/gtest.h>

namespace verdanta {
namespace {

using profiles::FaultyPolicy;
using profiles::NoPolicy;
using profiles::Policy;
using profiles::PrescribedServer;
using profiles::Profile;
using profiles::Store;

Store store_with(std::size_t count) {
  Store store;
  for (std::size_t i = 0; i < count; ++i) {
    // The index makes the ids distinct: the first is 23 times 'a' followed by 0. They are 24
    // characters long for counts up to 10.
    store.profiles.push_back(Profile{std::string(23, 'a') + std::to_string(i), "Server", "blue",
                                     "https://server.example", std::string(32, 'b')});
  }
  return store;
}

TEST(StartValues, AutoOpenOnlyForOneProfileWithoutPolicyAutoManagedOnlyWhenPrescribed) {
  const Policy prescribed = PrescribedServer{"https://server.example", std::nullopt, std::nullopt};
  const Policy faulty = FaultyPolicy{"blockiert"};
  struct Case {
    const char* what;
    Policy policy;
    std::size_t profiles;
    bool auto_open;
    bool auto_managed;
  };
  // The prescribed and faulty rows also hold exactly one profile, so only the policy can be what
  // stops the automatic opening there.
  const Case cases[] = {
      {"one profile, no policy", NoPolicy{}, 1, true, false},
      {"no profile", NoPolicy{}, 0, false, false},
      {"two profiles", NoPolicy{}, 2, false, false},
      {"prescribed", prescribed, 1, false, true},
      {"faulty", faulty, 1, false, false},
  };
  for (const Case& c : cases) {
    const Store store = store_with(c.profiles);
    const AppState::StartValues values = start_values(c.policy, store, "Hinweis");
    // front() is evaluated only when auto_open is set, so the row with an empty store never
    // touches a missing element.
    EXPECT_EQ(values.auto_open,
              c.auto_open ? std::optional(store.profiles.front().id) : std::nullopt)
        << c.what;
    EXPECT_EQ(values.auto_managed, c.auto_managed) << c.what;
    EXPECT_EQ(values.notice, "Hinweis") << c.what;
  }
}

TEST(AppState, OneShotValuesAreHandedOutOnce) {
  // The id given here is 24 times 'a', while the stored profile's id ends in 0, so take_auto_open
  // must return its value without looking it up in the store.
  const Policy prescribed = PrescribedServer{"https://server.example", std::nullopt, std::nullopt};
  AppState state(std::filesystem::path("/c/profiles.json"), "/d", prescribed, store_with(1),
                 {"Hinweis", std::string(24, 'a'), true});

  EXPECT_EQ(state.take_notice(), "Hinweis");
  EXPECT_EQ(state.take_auto_open(), std::string(24, 'a'));
  EXPECT_TRUE(state.take_auto_managed());

  // A second take finds nullopt, or false for the flag, so a later caller cannot repeat the start
  // action.
  EXPECT_EQ(state.take_notice(), std::nullopt);
  EXPECT_EQ(state.take_auto_open(), std::nullopt);
  EXPECT_FALSE(state.take_auto_managed());
  // Taking the start values leaves the stored profiles alone.
  EXPECT_EQ(state.lock_store()->profiles.size(), 1u);
}

}  // namespace
}  // namespace verdanta
