#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verdanta::window_rules {

// A size as the downloads list shows it, in decimal units with a German decimal comma:
// "1 Byte", "512 Bytes", "1,5 kB", "12,3 MB", "2,0 GB".
std::string size_text(std::uint64_t bytes);

// The size line of a download: "0,3 von 1,5 MB" while it runs with a known size, the bytes so
// far while the size is unknown, and the whole size once it is complete.
std::string download_size_text(std::uint64_t received, std::optional<std::uint64_t> total,
                               bool complete);

// Why a download did not arrive.
enum class DownloadProblem { cancelled, network, destination };
std::string download_problem_text(DownloadProblem problem);
// A failure the system explained, e.g. while the file took its chosen name.
std::string download_failure_text(std::string_view detail);

}  // namespace verdanta::window_rules
