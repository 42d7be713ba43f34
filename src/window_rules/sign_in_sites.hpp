#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/policy.hpp"
#include "profiles/profile.hpp"
#include "shell/shell.hpp"

namespace verdanta::window_rules {

// How a server window answers a top-level load of another site. The window follows a sign-in
// site of its profile when its server, a sign-in site or the user sent it there from one of
// them; it asks the user, at most once for each page, when the server itself sends it to another
// `https` origin: by a redirect of a load of its own address, or by a load its page starts without
// the user's click or key. Everything else, and anything from a page with a frame of another
// origin in it, stays with the fence. `sites` are origins in normal form.
shell::SignInAnswer sign_in_answer(const shell::Navigation& navigation,
                                   std::string_view server_origin,
                                   std::span<const std::string> sites, bool asked_in_this_load);

// "Dieser Server möchte dich bei „<host>“ anmelden." for the site of `address`, named as the
// permission bar names an origin.
std::string sign_in_question(std::string_view address);

// "Anmeldung bei <host>" while the window shows `address` of one of `sites`; empty otherwise.
std::string sign_in_title(std::string_view address, std::span<const std::string> sites);

// The sign-in sites of one profile: those its administrator prescribed and those its user
// allowed, which are kept in a file. Used on the UI thread only.
class SignInSites {
 public:
  SignInSites(std::vector<std::string> prescribed, std::filesystem::path file);

  // Prescribed ones first, each origin once.
  std::vector<std::string> all() const;
  // Keeps the origin of `address` as the user's; a prescribed or known origin stays as it is.
  void allow(std::string_view address);
  // The user's sites as the list of the site's decisions shows them, e.g. "Anmeldung bei
  // „login.example“: erlaubt"; prescribed ones are not the user's to reset and are not listed.
  std::vector<std::string> labels() const;
  // Forgets the user's site at `index` of `labels`, or all of them.
  void forget(std::optional<std::size_t> index);

 private:
  void save() const;

  std::vector<std::string> prescribed_;
  std::filesystem::path file_;
  std::vector<std::string> allowed_;
};

// The origins that may answer a Negotiate (Kerberos) challenge with the user's ticket: the
// saved servers and the sign-in sites of each, as they stand now (the prescribed server's from
// `policy`, the user's from each profile's file under `data_folder`); https only, each once.
std::vector<std::string> negotiate_origins(std::span<const profiles::Profile> profiles,
                                           const profiles::Policy& policy,
                                           const std::filesystem::path& data_folder);

// The window's hooks over `sites`, for `server_origin`.
shell::SignInHooks sign_in_hooks(std::shared_ptr<SignInSites> sites, std::string server_origin);

}  // namespace verdanta::window_rules
