#include "window_rules/desktop_notice.hpp"

#include <gtest/gtest.h>

namespace verdanta::window_rules {
namespace {

TEST(DesktopNoticeTitle, NamesTheProfileOnlyWhenThereIsMoreThanOne) {
  struct Case {
    std::string_view name;
    std::size_t count;
    std::string_view title;
    std::string_view expected;
  };
  for (const auto& c : {
           Case{"Büro", 1, "Neue Nachricht", "Neue Nachricht"},
           Case{"Büro", 2, "Neue Nachricht", "Büro – Neue Nachricht"},
           Case{"Büro", 7, "", "Büro – "},
           // A window of a profile that has just been removed has no name to give.
           Case{"", 3, "Neue Nachricht", "Neue Nachricht"},
           Case{"Büro", 0, "Neue Nachricht", "Neue Nachricht"},
       }) {
    EXPECT_EQ(desktop_notice_title(c.name, c.count, c.title), c.expected)
        << c.name << " " << c.count << " " << c.title;
  }
}

TEST(DownloadNotice, SaysWhetherTheFileArrivedAndWhyNot) {
  const auto done = download_notice("bericht.pdf", std::nullopt);
  EXPECT_EQ(done.title, "Download abgeschlossen");
  EXPECT_EQ(done.body, "bericht.pdf");
  const auto failed =
      download_notice("bericht.pdf", "Fehlgeschlagen: Die Verbindung zum Server ist abgebrochen.");
  EXPECT_EQ(failed.title, "Download fehlgeschlagen");
  EXPECT_EQ(failed.body, "bericht.pdf\nFehlgeschlagen: Die Verbindung zum Server ist abgebrochen.");
}

}  // namespace
}  // namespace verdanta::window_rules
