#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/held_locks.hpp"
#include "profiles/policy.hpp"
#include "profiles/profile.hpp"
#include "profiles/store_file.hpp"

namespace verdanta {

// The one record through which commands, hooks and clean-up threads reach the saved profiles,
// the policy and the one-shot start values.
//
// Lock order: window lock before store lock, wherever both are held. The one-shot values have
// locks of their own, taken one at a time with no other lock held. Nothing on the UI thread
// takes the window lock, since a command holds it while it waits for the UI thread. The store
// lock and the one-shot locks count as held state locks (base/held_locks.hpp): nobody waits for
// the UI thread while holding one.
class AppState {
 public:
  struct StartValues {
    std::optional<std::string> notice;
    std::optional<std::string> auto_open;
    bool auto_managed = false;
  };

  AppState(profiles::ProfilesFile profiles_file, std::filesystem::path data_folder,
           profiles::Policy policy, profiles::Store store, StartValues start)
      : data_folder_(std::move(data_folder)),
        policy_(std::move(policy)),
        store_(std::move(store)),
        profiles_file_(std::move(profiles_file)),
        notice_(std::move(start.notice)),
        auto_open_(std::move(start.auto_open)),
        auto_managed_(start.auto_managed) {}

  // Written before the state is shared and only read afterwards: no lock.
  const std::filesystem::path& data_folder() const { return data_folder_; }
  const profiles::Policy& policy() const { return policy_; }

  // Holds the store lock for as long as the returned guard lives; every save goes through it.
  class StoreGuard {
   public:
    explicit StoreGuard(AppState& state)
        : lock_(state.store_lock_), store_(state.store_), file_(state.profiles_file_) {}
    profiles::Store& operator*() { return store_; }
    profiles::Store* operator->() { return &store_; }
    // Writes the whole store to the profiles file (profiles::save_store).
    Result<void> save() { return profiles::save_store(store_, file_); }

   private:
    CountedLock lock_;
    profiles::Store& store_;
    profiles::ProfilesFile& file_;
  };
  StoreGuard lock_store() { return StoreGuard(*this); }

  // Takes the window lock; take it before the store lock.
  std::unique_lock<std::mutex> lock_windows() { return std::unique_lock(window_lock_); }

  // One-shot values: the first taker gets them, later ones get nothing.
  std::optional<std::string> take_notice() { return take(notice_lock_, notice_); }
  std::optional<std::string> take_auto_open() { return take(auto_open_lock_, auto_open_); }
  bool take_auto_managed() {
    const CountedLock lock(auto_managed_lock_);
    return std::exchange(auto_managed_, false);
  }
  // An address that a link brought and no saved server has, for the selection page's add field;
  // a later link replaces an earlier one not yet taken.
  void set_pending_address(std::string address) {
    const CountedLock guard(pending_address_lock_);
    pending_address_ = std::move(address);
  }
  std::optional<std::string> take_pending_address() {
    return take(pending_address_lock_, pending_address_);
  }

 private:
  static std::optional<std::string> take(std::mutex& lock, std::optional<std::string>& value) {
    const CountedLock guard(lock);
    return std::exchange(value, std::nullopt);
  }

  const std::filesystem::path data_folder_;
  const profiles::Policy policy_;

  std::mutex window_lock_;
  std::mutex store_lock_;
  profiles::Store store_;
  profiles::ProfilesFile profiles_file_;  // guarded by the store lock
  std::mutex notice_lock_;
  std::optional<std::string> notice_;
  std::mutex auto_open_lock_;
  std::optional<std::string> auto_open_;
  std::mutex auto_managed_lock_;
  bool auto_managed_;
  std::mutex pending_address_lock_;
  std::optional<std::string> pending_address_;
};

// The one-shot values at start-up: `auto_open` only for exactly one profile and no policy,
// `auto_managed` exactly when a server is prescribed.
AppState::StartValues start_values(const profiles::Policy& policy, const profiles::Store& store,
                                   std::optional<std::string> notice);

}  // namespace verdanta
