// The administrator's policy file, from the file's bytes to the policy the program follows.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "check/address_rules.hpp"
#include "fuzz_check.hpp"
#include "memory_file.hpp"
#include "profiles/policy_reading.hpp"

using verdanta::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const verdanta::fuzz::MemoryFile file(
      std::string_view(reinterpret_cast<const char*>(data), size));
  const verdanta::profiles::Policy policy = verdanta::profiles::read_policy(file.path());
  if (const auto* server = std::get_if<verdanta::profiles::PrescribedServer>(&policy)) {
    const auto again = verdanta::check::address_to_origin(server->origin);
    require(again && *again == server->origin, "a prescribed server is an origin");
  } else if (const auto* faulty = std::get_if<verdanta::profiles::FaultyPolicy>(&policy)) {
    require(!faulty->message.empty(), "a faulty policy says why");
  }
  return 0;
}
