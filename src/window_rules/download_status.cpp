/*
 * Turns byte counts and failure reasons into German texts for the downloads list. size_text
 * chooses the unit and tenths writes the number; both use the same rounding formula and must keep
 * doing so, or the unit would not fit the number shown.
 */
#include "window_rules/download_status.hpp"

#include <array>

namespace verdanta::window_rules {

namespace {

struct Unit {
  std::uint64_t size;
  std::string_view name;
};

// One decimal place, rounded, with a comma: 1 550 bytes in kB are "1,6".
std::string tenths(std::uint64_t bytes, std::uint64_t unit) {
  // Half a unit is added so that the division rounds: 1550 bytes in kB give (15500 + 500) / 1000 =
  // 16, written "1,6".
  const std::uint64_t tens = (bytes * 10 + unit / 2) / unit;
  return std::to_string(tens / 10) + "," + std::to_string(tens % 10);
}

}  // namespace

std::string size_text(std::uint64_t bytes) {
  constexpr std::array<Unit, 3> kUnits = {{{1000'000'000, "GB"}, {1000'000, "MB"}, {1000, "kB"}}};
  // The largest unit in which the size reads at least "1,0".
  for (const auto& unit : kUnits) {
    // The rounded value is tested, not the exact one: 950 bytes give 10 tenths and read "1,0 kB",
    // while 949 give 9 and stay "949 Bytes".
    if ((bytes * 10 + unit.size / 2) / unit.size >= 10) {
      return tenths(bytes, unit.size) + " " + std::string(unit.name);
    }
  }
  return std::to_string(bytes) + (bytes == 1 ? " Byte" : " Bytes");
}

std::string download_size_text(std::uint64_t received, std::optional<std::uint64_t> total,
                               bool complete) {
  if (complete) {
    return size_text(received);
  }
  // A total of zero counts as unknown.
  if (!total || *total == 0) {
    return size_text(received);
  }
  return size_text(received) + " von " + size_text(*total);
}

std::string download_problem_text(DownloadProblem problem) {
  switch (problem) {
    case DownloadProblem::cancelled:
      return "Abgebrochen";
    case DownloadProblem::network:
      return "Fehlgeschlagen: Die Verbindung zum Server ist abgebrochen.";
    case DownloadProblem::destination:
      return "Fehlgeschlagen: Die Datei konnte nicht geschrieben werden.";
  }
  return "Fehlgeschlagen";
}

std::string download_failure_text(std::string_view detail) {
  return "Fehlgeschlagen: " + std::string(detail);
}

}  // namespace verdanta::window_rules
