/*
 * Fixes the German texts that tell the user how large a download is, how far it has come and why
 * it failed.
 */
#include "window_rules/download_status.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verdanta::window_rules {
namespace {

TEST(DownloadStatus, SizesInDecimalUnitsWithAComma) {
  // A size moves to the next unit as soon as it would round to 1,0 there: 949'999 bytes are
  // 0.949999 MB and stay in kB, while 999'949 become 1,0 MB. GB is the largest unit, hence 5000,0
  // GB.
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "0 Bytes"},
      {1, "1 Byte"},
      {949, "949 Bytes"},
      {950, "1,0 kB"},  // rounds into the next unit
      {1000, "1,0 kB"},
      {1549, "1,5 kB"},
      {1550, "1,6 kB"},
      {949'999, "950,0 kB"},
      {999'949, "1,0 MB"},
      {12'345'678, "12,3 MB"},
      {2'000'000'000, "2,0 GB"},
      {5'000'000'000'000, "5000,0 GB"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(size_text(bytes), text) << bytes;
  }
}

TEST(DownloadStatus, SizeLineFollowsTheDownload) {
  EXPECT_EQ(download_size_text(300'000, 1'500'000, false), "300,0 kB von 1,5 MB");
  EXPECT_EQ(download_size_text(300'000, std::nullopt, false), "300,0 kB");
  // A total of 0 counts as unknown, so the line gives only what has arrived. A finished download
  // names its size once.
  EXPECT_EQ(download_size_text(300'000, 0, false), "300,0 kB");
  EXPECT_EQ(download_size_text(1'500'000, 1'500'000, true), "1,5 MB");
}

TEST(DownloadStatus, ProblemsSayWhy) {
  EXPECT_EQ(download_problem_text(DownloadProblem::cancelled), "Abgebrochen");
  EXPECT_EQ(download_problem_text(DownloadProblem::network),
            "Fehlgeschlagen: Die Verbindung zum Server ist abgebrochen.");
  EXPECT_EQ(download_problem_text(DownloadProblem::destination),
            "Fehlgeschlagen: Die Datei konnte nicht geschrieben werden.");
  EXPECT_EQ(download_failure_text("Kein Platz (os error 28)"),
            "Fehlgeschlagen: Kein Platz (os error 28)");
}

}  // namespace
}  // namespace verdanta::window_rules
