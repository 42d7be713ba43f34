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

TEST(PageNotice, NamesTheServerBeforeThePagesTitle) {
  struct Case {
    std::string_view origin;
    std::string_view title;
    std::string_view expected;
  };
  for (const auto& c : {
           Case{"https://server.example", "Neue Nachricht", "server.example: Neue Nachricht"},
           // What the program says of its own downloads is, from a page, plainly the page's.
           Case{"https://server.example", "Download abgeschlossen",
                "server.example: Download abgeschlossen"},
           Case{"https://server.example:8443", "Neu", "server.example:8443: Neu"},
           Case{"http://[::1]:8080", "Neu", "[::1]:8080: Neu"},
           Case{"https://server.example", "", "server.example"},
       }) {
    EXPECT_EQ(page_notice(c.origin, c.title, "Text").title, c.expected) << c.origin << c.title;
  }
  EXPECT_EQ(page_notice("https://server.example", "Neu", "Anna: Hallo").body, "Anna: Hallo");
}

TEST(NoticeForService, EscapesMarkupInTitleAndBody) {
  const auto notice = notice_for_service(
      {"Büro – <b>Fett</b> & \"Zitat\"",
       R"(<a href="https://evil.example">hier</a><img src="file:///etc/passwd"> 'x')"});
  EXPECT_EQ(notice.title, "Büro – &lt;b&gt;Fett&lt;/b&gt; &amp; &quot;Zitat&quot;");
  EXPECT_EQ(notice.body,
            "&lt;a href=&quot;https://evil.example&quot;&gt;hier&lt;/a&gt;&lt;img "
            "src=&quot;file:///etc/passwd&quot;&gt; &apos;x&apos;");
  // Already escaped text is escaped once more: the service shows what the page wrote.
  EXPECT_EQ(notice_for_service({"&amp;", ""}).title, "&amp;amp;");
}

// Cut at the limit, never inside a character, the cut shown by an ellipsis; the escaping comes
// after the cut, so that no entity is cut in half.
TEST(NoticeForService, CutsTitleAndBodyAtACharacter) {
  const std::string long_title(kNoticeTitleLimit + 1, 'a');
  const auto cut = notice_for_service({long_title, std::string(140 * 1024 * 1024, 'b')});
  EXPECT_EQ(cut.title, std::string(kNoticeTitleLimit - 3, 'a') + "…");
  EXPECT_EQ(cut.body, std::string(kNoticeBodyLimit - 3, 'b') + "…");

  const std::string exact(kNoticeTitleLimit, 'a');
  EXPECT_EQ(notice_for_service({exact, ""}).title, exact);

  // "ü" takes two bytes; one more would end inside the one that spans the cut.
  std::string umlauts;
  while (umlauts.size() < kNoticeBodyLimit + 10) {
    umlauts += "ü";
  }
  const auto body = notice_for_service({"", umlauts}).body;
  ASSERT_LE(body.size(), kNoticeBodyLimit);
  EXPECT_EQ(body.substr(body.size() - 3), "…");
  EXPECT_EQ(body.size(), kNoticeBodyLimit - 1) << "one byte short of a whole ü";

  const auto escaped_cut = notice_for_service({std::string(kNoticeTitleLimit + 5, '<'), ""});
  EXPECT_EQ(escaped_cut.title.substr(escaped_cut.title.size() - 7), "&lt;…");

  // A page's title is cut before the server's name goes before it.
  const auto from_page = page_notice("https://server.example", std::string(100'000, 'c'), "");
  EXPECT_EQ(from_page.title.rfind("server.example: ccc", 0), 0U);
  EXPECT_LE(notice_for_service(from_page).title.size(), kNoticeTitleLimit);
}

TEST(NoticeRate, ABurstThenOneASecondAndOneReportPerFlood) {
  using std::chrono::milliseconds;
  using Verdict = NoticeRate::Verdict;
  const NoticeRate::Clock::time_point start{};
  NoticeRate rate;
  struct Step {
    int at_ms;
    Verdict expected;
  };
  int number = 0;
  for (const auto& step : {
           Step{0, Verdict::send},
           Step{0, Verdict::send},
           Step{10, Verdict::send},
           Step{20, Verdict::drop_and_report},
           Step{30, Verdict::drop},
           Step{999, Verdict::drop},
           Step{1000, Verdict::send},
           Step{1001, Verdict::drop},
           Step{1500, Verdict::drop},
           Step{2000, Verdict::send},
           // Three quiet seconds give the whole burst back, and the next flood its own line.
           Step{5000, Verdict::send},
           Step{5000, Verdict::send},
           Step{5000, Verdict::send},
           Step{5000, Verdict::drop_and_report},
           // A long silence saves up no more than one burst.
           Step{60'000, Verdict::send},
           Step{60'000, Verdict::send},
           Step{60'000, Verdict::send},
           Step{60'000, Verdict::drop_and_report},
       }) {
    EXPECT_EQ(rate.admit(start + milliseconds(step.at_ms)), step.expected)
        << "notice " << number << " at " << step.at_ms << " ms";
    ++number;
  }
}

TEST(NoticeRate, AFloodGetsThroughOnlyAFewAtATime) {
  NoticeRate rate;
  const NoticeRate::Clock::time_point start{};
  int sent = 0;
  int reports = 0;
  // 10,000 notices within two seconds.
  for (int i = 0; i < 10'000; ++i) {
    const auto verdict = rate.admit(start + std::chrono::microseconds(i * 200));
    sent += verdict == NoticeRate::Verdict::send;
    reports += verdict == NoticeRate::Verdict::drop_and_report;
  }
  EXPECT_EQ(sent, NoticeRate::kNoticeBurst + 1);
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace verdanta::window_rules
