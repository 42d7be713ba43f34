/*
 * Guards what is handed to the desktop when an address is opened outside the program. The header
 * fields of a mailto address are filtered by name and the rest is put together again, so that a
 * link cannot make a mail program attach a local file; the other schemes tested pass unchanged.
 * The first test looks at the filter alone, the second at open_externally, where a fake shell
 * records the address that comes out.
 */
#include "window_rules/external_opening.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_shell/fake_shell.hpp"
#include "url/url.hpp"

namespace verdanta::window_rules {
namespace {

TEST(AddressForDesktop, MailtoKeepsOnlyTheFieldsOfTheMessage) {
  struct Case {
    const char* address;
    const char* handed_out;
  };
  // Fields pass by a list of allowed names, not of forbidden ones: x-attach and file go as well,
  // while a bare subject without a value stays. What is kept is copied as written, so Subject
  // keeps its capital letter. When no field is left, the question mark goes too.
  for (const auto& c : {
           Case{"mailto:a@server.example", "mailto:a@server.example"},
           Case{"mailto:a@server.example?subject=Hallo&body=Text%20hier",
                "mailto:a@server.example?subject=Hallo&body=Text%20hier"},
           Case{"mailto:?to=a@server.example&cc=b@server.example&bcc=c@server.example&"
                "In-Reply-To=%3C1@server.example%3E",
                "mailto:?to=a@server.example&cc=b@server.example&bcc=c@server.example&"
                "In-Reply-To=%3C1@server.example%3E"},
           // Fields a mail program may read as files to attach, in any case and escaping.
           Case{"mailto:a@server.example?attach=/etc/passwd", "mailto:a@server.example"},
           Case{"mailto:a@server.example?subject=Hi&attachment=file:///home/user/.ssh/id_rsa&"
                "body=x",
                "mailto:a@server.example?subject=Hi&body=x"},
           Case{"mailto:a@server.example?ATTACH=/etc/passwd&Subject=Hi",
                "mailto:a@server.example?Subject=Hi"},
           Case{"mailto:a@server.example?%61ttach=/etc/passwd", "mailto:a@server.example"},
           Case{"mailto:a@server.example?x-attach=1&attachments=2&file=3&subject",
                "mailto:a@server.example?subject"},
           // A value that only looks like a field stays the value it is.
           Case{"mailto:a@server.example?subject=attach%3D/etc/passwd",
                "mailto:a@server.example?subject=attach%3D/etc/passwd"},
           Case{"mailto:a@server.example?&&subject=Hi&", "mailto:a@server.example?subject=Hi"},
           Case{"mailto:a@server.example?", "mailto:a@server.example"},
           // Only mailto: has header fields.
           Case{"https://server.example/?attach=x", "https://server.example/?attach=x"},
           Case{"tel:+4930123?attach=x", "tel:+4930123?attach=x"},
       }) {
    const auto address = url::parse(c.address);
    // Stops the test before an address that did not parse is dereferenced.
    ASSERT_TRUE(address) << c.address;
    EXPECT_EQ(address_for_desktop(*address).href(), c.handed_out) << c.address;
  }
}

TEST(ExternalOpening, HandsOutTheMailtoAddressWithoutAttachments) {
  shell::FakeShell shell;
  open_externally(shell, *url::parse("mailto:a@server.example?subject=Hi&attach=/etc/passwd"));
  EXPECT_EQ(shell.opened_externally(),
            std::vector<std::string>{"mailto:a@server.example?subject=Hi"});
}

}  // namespace
}  // namespace verdanta::window_rules
