#include "window_rules/sign_in_sites.hpp"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <utility>
#include <vector>

#include "profiles/browser_data.hpp"
#include "url/url.hpp"
#include "window_rules/server_window_title.hpp"
#include "window_rules/site_decisions_file.hpp"
#include "window_rules/site_permissions.hpp"
#include "window_rules/view_sentences.hpp"

namespace verdanta::window_rules {

namespace {

std::optional<std::string> origin_of(std::string_view address) {
  const auto parsed = url::parse(address);
  if (!parsed) {
    return std::nullopt;
  }
  return parsed->origin();
}

bool among(std::span<const std::string> sites, std::string_view origin) {
  return std::ranges::find(sites, origin) != sites.end();
}

// The server's own origin or one of its sign-in sites.
bool is_trusted(std::string_view address, std::string_view server_origin,
                std::span<const std::string> sites) {
  const auto origin = origin_of(address);
  return origin && (*origin == server_origin || among(sites, *origin));
}

bool is_server(std::string_view address, std::string_view server_origin) {
  const auto origin = origin_of(address);
  return origin && *origin == server_origin;
}

}  // namespace

shell::SignInAnswer sign_in_answer(const shell::Navigation& navigation,
                                   std::string_view server_origin,
                                   std::span<const std::string> sites, bool asked_in_this_load) {
  const auto target = url::parse(navigation.address);
  if (!navigation.top_level || !target || target->scheme != "https" ||
      target->origin() == server_origin) {
    return shell::SignInAnswer::fence;
  }
  // The load's way: where it began, each address a server redirected it to, and where it is now.
  std::vector<std::string> way = navigation.redirected_from;
  way.push_back(navigation.address);
  const auto arrival = static_cast<std::size_t>(
      std::ranges::find_if(way,
                           [&](const auto& step) { return origin_of(step) == target->origin(); }) -
      way.begin());
  // Before it came to the target's site it passed only the server and its sign-in sites, and
  // after it only those and the target's own.
  for (std::size_t step = 0; step < way.size(); ++step) {
    if (step != arrival && !is_trusted(way[step], server_origin, sites) &&
        (step < arrival || origin_of(way[step]) != target->origin())) {
      return shell::SignInAnswer::fence;
    }
  }
  // Who sent the window to the target's site: the server that redirected it there, or the page
  // that was shown when the load began there.
  const bool redirected_there = arrival > 0;
  const std::string& sender = redirected_there ? way[arrival - 1] : navigation.started_from;
  if (!is_trusted(sender, server_origin, sites)) {
    return shell::SignInAnswer::fence;
  }
  if (among(sites, target->origin())) {
    return shell::SignInAnswer::follow;
  }
  // The user's own click on a link takes it out as any link; a redirect is the server's answer,
  // whoever started the load.
  const bool on_its_own = redirected_there || !navigation.user_gesture;
  return on_its_own && is_server(sender, server_origin) && !asked_in_this_load
             ? shell::SignInAnswer::ask
             : shell::SignInAnswer::fence;
}

std::string sign_in_question(std::string_view address) {
  const auto origin = origin_of(address);
  return "Dieser Server möchte dich bei „" + asking_origin(origin.value_or(std::string(address))) +
         "“ anmelden.";
}

std::string sign_in_title(std::string_view address, std::span<const std::string> sites) {
  const auto origin = origin_of(address);
  if (!origin || !among(sites, *origin)) {
    return "";
  }
  return sign_in_window_title(*origin);
}

SignInSites::SignInSites(std::vector<std::string> prescribed, std::filesystem::path file)
    : prescribed_(std::move(prescribed)),
      file_(std::move(file)),
      allowed_(read_sign_in_sites(file_)) {}

std::vector<std::string> SignInSites::all() const {
  auto sites = prescribed_;
  for (const auto& origin : allowed_) {
    if (!among(sites, origin)) {
      sites.push_back(origin);
    }
  }
  return sites;
}

void SignInSites::allow(std::string_view address) {
  const auto parsed = url::parse(address);
  if (!parsed || parsed->scheme != "https" || among(all(), parsed->origin())) {
    return;
  }
  allowed_.push_back(parsed->origin());
  save();
}

std::vector<std::string> SignInSites::labels() const {
  std::vector<std::string> labels;
  for (const auto& origin : allowed_) {
    if (!among(prescribed_, origin)) {
      labels.push_back("Anmeldung bei „" + asking_origin(origin) + "“: erlaubt");
    }
  }
  return labels;
}

void SignInSites::forget(std::optional<std::size_t> index) {
  // The listed sites are the user's own that the administrator did not prescribe too.
  std::vector<std::string> listed;
  std::ranges::copy_if(allowed_, std::back_inserter(listed),
                       [&](const std::string& origin) { return !among(prescribed_, origin); });
  if (!index) {
    allowed_.clear();
  } else if (*index < listed.size()) {
    std::erase(allowed_, listed[*index]);
  } else {
    return;
  }
  save();
}

// A site that cannot be kept still counts for the windows open now; the reason goes to the
// error stream, as for the other decisions.
void SignInSites::save() const {
  if (auto saved = save_sign_in_sites(file_, allowed_); !saved) {
    std::cerr << decisions_not_saved_text(saved.error()) << '\n';
  }
}

std::vector<std::string> negotiate_origins(std::span<const profiles::Profile> profiles,
                                           const profiles::Policy& policy,
                                           const std::filesystem::path& data_folder) {
  std::vector<std::string> origins;
  const auto add = [&origins](std::string_view address) {
    const auto parsed = url::parse(address);
    if (parsed && parsed->scheme == "https" && !among(origins, parsed->origin())) {
      origins.push_back(parsed->origin());
    }
  };
  const auto* prescribed = std::get_if<profiles::PrescribedServer>(&policy);
  for (const profiles::Profile& profile : profiles) {
    add(profile.origin);
    if (prescribed != nullptr && prescribed->origin == profile.origin) {
      for (const std::string& site : prescribed->sign_in_sites) {
        add(site);
      }
    }
    for (const std::string& site : read_sign_in_sites(
             sign_in_sites_file(profiles::browser_data_folder(data_folder, profile.id)))) {
      add(site);
    }
  }
  return origins;
}

shell::SignInHooks sign_in_hooks(std::shared_ptr<SignInSites> sites, std::string server_origin) {
  shell::SignInHooks hooks;
  hooks.judge = [sites, server_origin](const shell::Navigation& navigation, bool asked) {
    return sign_in_answer(navigation, server_origin, sites->all(), asked);
  };
  hooks.allow = [sites](const std::string& address) { sites->allow(address); };
  hooks.title = [sites](std::string_view address) { return sign_in_title(address, sites->all()); };
  hooks.labels = [sites] { return sites->labels(); };
  hooks.forget = [sites](std::optional<std::size_t> index) { sites->forget(index); };
  hooks.sites = [sites] { return sites->all(); };
  return hooks;
}

}  // namespace verdanta::window_rules
