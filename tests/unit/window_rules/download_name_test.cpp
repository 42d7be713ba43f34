#include "window_rules/download_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verdanta::window_rules {
namespace {

TEST(ProposedDownloadName, KeepsOnlyAPlainFileName) {
  struct Case {
    std::string suggested;
    std::string proposed;
  };
  const std::vector<Case> cases = {
      {"Bericht.pdf", "Bericht.pdf"},
      {"Übersicht 2025.xlsx", "Übersicht 2025.xlsx"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\Autostart\\run.bat", "run.bat"},
      {"ordner/", "Download"},
      {"..", "Download"},
      {".", "Download"},
      {"...versteckt", "versteckt"},
      {"", "Download"},
      {"   ", "Download"},
      {"  Leerzeichen.txt  ", "Leerzeichen.txt"},
      {". .txt", "txt"},
      {"zeile\nzwei\t.txt", "zeilezwei.txt"},
      // A right-to-left override in the middle would show this name as "rechnungexe.pdf".
      {"rechnung\u202efdp.exe", "rechnungfdp.exe"},
      {"null\u200bbreite.txt", "nullbreite.txt"},
      {std::string("ende\0.txt", 9), "ende.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proposed_download_name(c.suggested), c.proposed) << c.suggested;
  }
}

TEST(ProposedDownloadName, CutsLongNamesToWholeCharactersAndKeepsTheExtension) {
  const std::string ascii = std::string(300, 'a') + ".tar.gz";
  EXPECT_EQ(proposed_download_name(ascii), std::string(252, 'a') + ".gz");

  // "ä" takes two bytes: 126 of them and ".pdf" fill 256 bytes, one too many.
  std::string umlauts;
  for (int i = 0; i < 200; ++i) {
    umlauts += "ä";
  }
  const auto cut = proposed_download_name(umlauts + ".pdf");
  EXPECT_EQ(cut.size(), 254u);
  EXPECT_TRUE(cut.ends_with("ä.pdf")) << cut;

  // No extension worth keeping: the name itself is cut.
  EXPECT_EQ(proposed_download_name("x." + std::string(400, 'b')), "x." + std::string(253, 'b'));
  EXPECT_EQ(proposed_download_name(std::string(255, 'c')), std::string(255, 'c'));
}

}  // namespace
}  // namespace verdanta::window_rules
