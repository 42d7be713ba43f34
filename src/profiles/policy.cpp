/*
 * Decides whether a server may be used under the administrator's policy. A faulty policy refuses
 * every origin, a prescribed server admits its own alone, and no policy admits all.
 */
#include "profiles/policy.hpp"

namespace verdanta::profiles {

namespace {

constexpr std::string_view kOnlyPrescribedServer =
    "Dein Administrator erlaubt auf diesem PC nur den vorgegebenen Server.";

}  // namespace

std::string blocked_message(std::string_view detail) {
  return "Die Servervorgabe deines Administrators ist fehlerhaft. Bitte wende dich an ihn. (" +
         std::string(detail) + ")";
}

Result<void> origin_test(const Policy& policy, std::string_view origin) {
  if (const auto* faulty = std::get_if<FaultyPolicy>(&policy)) {
    return fail(faulty->message);
  }
  // Compared as plain text, so the caller must pass the origin in normal form too.
  if (const auto* prescribed = std::get_if<PrescribedServer>(&policy);
      prescribed != nullptr && prescribed->origin != origin) {
    return fail(std::string(kOnlyPrescribedServer));
  }
  return {};
}

}  // namespace verdanta::profiles
