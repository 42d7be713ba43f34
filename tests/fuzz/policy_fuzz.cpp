// The administrator's policy file, from the file's bytes to the policy the program follows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "check/address_rules.hpp"
#include "fuzz_check.hpp"
#include "memory_file.hpp"
#include "platform/linux/policy_file.hpp"
#include "profiles/colors.hpp"
#include "profiles/policy_reading.hpp"
#include "text/text_cleaning.hpp"
#include "url/utf8.hpp"

using verdanta::fuzz::require;

// Checks what a policy must look like once it is read. Only a prescribed server and a faulty
// policy have properties to check; any other outcome passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Must stay alive until the values are read, because its path names the open descriptor.
  const verdanta::fuzz::MemoryFile file(
      std::string_view(reinterpret_cast<const char*>(data), size));
  const verdanta::profiles::Policy policy =
      verdanta::profiles::policy_from_values(verdanta::platform::read_policy_values(file.path()));
  if (const auto* server = std::get_if<verdanta::profiles::PrescribedServer>(&policy)) {
    // An origin in its final form comes back unchanged when it is read as an address again.
    const auto again = verdanta::check::address_to_origin(server->origin);
    require(again && *again == server->origin, "a prescribed server is an origin");
    if (server->name) {
      const std::string& name = *server->name;
      // Cleaning a second time must change nothing; leftover characters or a name over the limit
      // would show as a difference.
      require(!name.empty() && verdanta::text::clean_text(name, 40) == name,
              "a prescribed name is clean text of at most 40 characters");
      // Bytes that do not survive decoding and encoding make the two strings differ.
      require(verdanta::url::encode_utf8(verdanta::url::decode_utf8(name)) == name,
              "a prescribed name is valid UTF-8");
    }
    require(!server->color || verdanta::profiles::is_known_color(*server->color),
            "a prescribed colour is one of the colours");
  } else if (const auto* faulty = std::get_if<verdanta::profiles::FaultyPolicy>(&policy)) {
    require(!faulty->message.empty(), "a faulty policy says why");
  }
  return 0;
}
