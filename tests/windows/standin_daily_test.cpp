// A server window day to day on the Win32 shell, against the stand-in WebView2 runtime: the
// unread count from the server's own top document, the notifications' call for attention, the
// way back from the offline page, and views whose processes fail.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "backends/win32/taskbar_overlay.hpp"
#include "backends/win32/win32_shell.hpp"
#include "dialog_player.hpp"
#include "platform/windows/wide_text.hpp"
#include "standin_runtime.hpp"
#include "temp_folder.hpp"
#include "window_rules/offline_page.hpp"
#include "window_rules/server_window.hpp"
#include "window_rules/server_window_title.hpp"

namespace verdanta::shell::win32 {
namespace {

const profiles::Profile kProfile{"0123456789abcdef01234567", "Team", "#3366cc",
                                 "https://server.example", "instance-1"};

std::string view_line(int view, const std::string& what) {
  return "view " + std::to_string(view) + ": " + what;
}

std::string window_title(HWND window) {
  std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  title.resize(static_cast<std::size_t>(
      GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
  return platform::utf8_from_wide(title);
}

void wait_for(const std::string& line) {
  ASSERT_TRUE(pump_until([&] { return journal_has(line); }))
      << "never seen: " << line << "\njournal:\n"
      << standin_journal_text();
}

class DailyWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_reset();
    view_ = standin_view_count();
    auto loader = WebView2Loader::load();
    ASSERT_TRUE(loader) << loader.error();
    Win32ShellOptions options;
    options.find_asset = [](std::string_view) -> std::optional<AssetFile> {
      return AssetFile{"text/html", "<!doctype html><title>page</title>"};
    };
    auto made = Win32Shell::create(
        *loader, [] {}, std::move(options));
    ASSERT_TRUE(made) << made.error();
    shell_ = std::move(made).value();
  }

  void TearDown() override {
    if (shell_) {
      for (const std::string& label : shell_->open_windows()) {
        shell_->destroy_window(label);
      }
      shell_.reset();
    }
    pump_until([] { return false; }, std::chrono::milliseconds(0));
  }

  // Opens the profile's window as the open_profile command does, on a worker, and waits for its
  // first load to end.
  void open_window(const std::string& ends_at = "https://server.example/") {
    std::atomic<bool> done = false;
    Result<void> opened;
    shell_->spawn([&] {
      auto settings = window_rules::server_window_settings(*shell_, kProfile, data_.path());
      opened = settings ? shell_->create_window(*settings) : Result<void>(fail(settings.error()));
      if (opened) {
        window_rules::style_server_window(*shell_, kProfile);
      }
      done = true;
    });
    ASSERT_TRUE(pump_until([&] { return done.load(); }));
    ASSERT_TRUE(opened) << opened.error();
    const std::string completed = view_line(view_, "NavigationCompleted " + ends_at + " ");
    ASSERT_TRUE(pump_until([&] { return journal_has_start(completed); }))
        << "never seen: " << completed << "\njournal:\n"
        << standin_journal_text();
    window_ = standin_view_parent(view_);
  }

  // The window's frame, which outlives a view made anew in it.
  HWND window() const { return window_; }
  std::string title() const { return window_title(window()); }

  testing::TempFolder data_;
  std::unique_ptr<Win32Shell> shell_;
  int view_ = 0;
  HWND window_ = nullptr;
  const std::string plain_title_ =
      window_rules::server_window_title(kProfile.name, kProfile.origin);
};

struct UnreadStep {
  const char* what;
  // The page sets its title to `title`, or (title null) posts `message` from a document at
  // `source`.
  const wchar_t* title;
  const wchar_t* source;
  const wchar_t* message;
  // The count before the window's title afterwards; 0 for none.
  int shown;
};

// One page's story: the steps run in order, each on the count the one before left.
const UnreadStep kUnreadSteps[] = {
    {"a count in the title", L"(5) Posteingang", nullptr, nullptr, 5},
    {"a title of another form", L"5 Posteingang", nullptr, nullptr, 0},
    {"the count back in the title", L"(7) Posteingang", nullptr, nullptr, 7},
    {"the badge outranks the title", nullptr, L"https://server.example/mail", L"verdanta-badge 12",
     12},
    {"a badge from another origin", nullptr, L"https://other.example/", L"verdanta-badge 40", 12},
    {"a badge from another port", nullptr, L"https://server.example:8443/", L"verdanta-badge 41",
     12},
    {"a message that is no badge", nullptr, L"https://server.example/", L"verdanta-badge x", 12},
    {"a huge badge clamped", nullptr, L"https://server.example/", L"verdanta-badge 1e12", 99999},
    {"the title no longer counts", L"(3) Posteingang", nullptr, nullptr, 99999},
    {"a cleared badge", nullptr, L"https://server.example/", L"verdanta-badge 0", 0},
};

TEST_F(DailyWindow, UnreadCountComesFromTheServersOwnPage) {
  open_window();
  for (const UnreadStep& unread : kUnreadSteps) {
    SCOPED_TRACE(unread.what);
    // A marker after each step: once the stand-in has raised it, the step has been handled.
    if (unread.title != nullptr) {
      standin_page_sets_title(view_, unread.title);
    } else {
      standin_page_posts_message(view_, unread.source, unread.message, TRUE);
    }
    standin_page_posts_message(view_, L"https://other.example/", L"marker", TRUE);
    wait_for(view_line(view_, "message from https://other.example/"));
    standin_clear_journal();
    const std::string expected =
        unread.shown > 0 ? "(" + std::to_string(unread.shown) + ") " + plain_title_ : plain_title_;
    EXPECT_TRUE(pump_until([&] { return title() == expected; })) << title();
  }
}

// A popup of the window, even one of the server's own origin, tells no count.
TEST_F(DailyWindow, PopupsTellNoCount) {
  open_window();
  standin_page_sets_title(view_, L"(2) Posteingang");
  ASSERT_TRUE(pump_until([&] { return title() == "(2) " + plain_title_; })) << title();
  standin_page_opens_window(view_, L"https://server.example/compose", TRUE);
  const int popup = view_ + 1;
  wait_for(view_line(popup,
                     "NavigationCompleted https://server.example/compose success 1 status "
                     "0 http 200"));
  standin_page_posts_message(popup, L"https://server.example/compose", L"verdanta-badge 9", TRUE);
  standin_page_sets_title(popup, L"(8) Entwurf");
  wait_for(view_line(popup, "DocumentTitleChanged (8) Entwurf"));
  EXPECT_EQ(title(), "(2) " + plain_title_);
  EXPECT_EQ(window_title(standin_view_parent(popup)), plain_title_);
  // Only the window's own view listens for notifications to ask for attention.
  EXPECT_NE(standin_handler_names(view_).find("NotificationReceived"), std::string::npos);
  EXPECT_EQ(standin_handler_names(popup).find("NotificationReceived"), std::string::npos);
  // The runtime still shows the notification itself.
  standin_page_shows_notification(view_);
  wait_for(view_line(view_, "notification shown by the runtime"));
}

// A window on the offline page tries its server once when the machine wakes; one on its server's
// page is never reloaded by it, and a focus soon after arriving tries nothing.
TEST_F(DailyWindow, WakingTriesTheServerOnceFromTheOfflinePage) {
  standin_set_load_outcome(L"https://server.example/", FALSE,
                           COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT, 0);
  const std::string offline = window_rules::offline_address(kProfile.origin);
  open_window(offline);
  const std::string retry = view_line(view_, "Navigate https://server.example/");
  // Focused at once: too soon for a retry.
  standin_clear_journal();
  SendMessageW(window(), WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(journal_has(view_line(
      view_, "MoveFocus " + std::to_string(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC))));
  EXPECT_FALSE(journal_has(retry));
  standin_clear_journal();
  // The server answers again.
  standin_set_load_outcome(L"https://server.example/", TRUE, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN,
                           200);
  SendMessageW(window(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
  EXPECT_FALSE(journal_has(retry)) << "only the automatic resume is news";
  SendMessageW(window(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  wait_for(retry);
  wait_for(view_line(view_,
                     "NavigationCompleted https://server.example/ success 1 status 0 "
                     "http 200"));
  standin_clear_journal();
  SendMessageW(window(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  standin_page_sets_title(view_, L"after the wake");
  wait_for(view_line(view_, "DocumentTitleChanged after the wake"));
  EXPECT_FALSE(journal_has(retry)) << standin_journal_text();
}

struct Failure {
  const char* name;
  COREWEBVIEW2_PROCESS_FAILED_KIND kind;
  // "reload" in the same view, "new view" in the next one, or nothing.
  const char* then;
};

class FailedProcess : public DailyWindow, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailedProcess, LeavesNoBlankWindow) {
  const Failure& failure = GetParam();
  open_window();
  standin_page_navigates(view_, L"https://server.example/mail/4711", TRUE);
  wait_for(view_line(view_,
                     "NavigationCompleted https://server.example/mail/4711 success 1 status "
                     "0 http 200"));
  standin_clear_journal();
  standin_process_fails(view_, failure.kind);
  const std::string then = failure.then;
  if (then == "reload") {
    wait_for(view_line(view_, "Reload"));
    wait_for(view_line(view_,
                       "NavigationCompleted https://server.example/mail/4711 success 1 "
                       "status 0 http 200"));
  } else if (then == "new view") {
    // The window stays, with a view made anew at the address the old one showed.
    wait_for(view_line(view_ + 1,
                       "NavigationCompleted https://server.example/mail/4711 success 1 "
                       "status 0 http 200"));
    EXPECT_EQ(standin_view_parent(view_ + 1), window());
    EXPECT_EQ(standin_live_handlers(view_), 0) << standin_handler_names(view_);
    EXPECT_EQ(shell_->open_windows().size(), 1u);
    // The new view is watched like the first.
    standin_page_sets_title(view_ + 1, L"(4) Posteingang");
    EXPECT_TRUE(pump_until([&] { return title() == "(4) " + plain_title_; })) << title();
  } else {
    standin_page_sets_title(view_, L"after the failure");
    wait_for(view_line(view_, "DocumentTitleChanged after the failure"));
    EXPECT_FALSE(journal_has(view_line(view_, "Reload")));
    EXPECT_EQ(standin_view_count(), view_ + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailedProcess,
    ::testing::Values(Failure{"RenderProcessExited",
                              COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, "reload"},
                      Failure{"BrowserProcessExited",
                              COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, "new view"},
                      Failure{"FrameRenderProcessExited",
                              COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED, ""},
                      Failure{"GpuProcessExited",
                              COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED, ""}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A page whose process stops answering is loaded again in a new view only when the user says so;
// waiting, or closing the question, leaves the view as it is.
TEST_F(DailyWindow, HungPageIsRenewedOnlyWhenTheUserSaysSo) {
  open_window();
  struct Answer {
    const wchar_t* button;  // null: the question is closed
    bool renewed;
  };
  int current = view_;
  for (const Answer& answer :
       {Answer{L"Warten", false}, Answer{nullptr, false}, Answer{L"Neu laden", true}}) {
    SCOPED_TRACE(answer.button != nullptr ? platform::utf8_from_wide(answer.button) : "closed");
    std::atomic<bool> played = false;
    bool asked = false;
    std::thread user([&, ui = GetCurrentThreadId()] {
      if (HWND dialog = wait_for_dialog(ui)) {
        asked = child_with_text(dialog, L"Die Seite reagiert nicht.") != nullptr;
        HWND button = answer.button != nullptr ? child_with_text(dialog, answer.button) : nullptr;
        PostMessageW(button != nullptr ? button : dialog, button != nullptr ? BM_CLICK : WM_CLOSE,
                     0, 0);
      }
      played = true;
    });
    standin_process_fails(current, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
    const bool answered = pump_until([&] { return played.load(); });
    user.join();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(asked);
    if (answer.renewed) {
      ++current;
      wait_for(view_line(current,
                         "NavigationCompleted https://server.example/ success 1 status 0 "
                         "http 200"));
      EXPECT_EQ(standin_view_parent(current), window());
    } else {
      standin_page_sets_title(current, L"still here");
      wait_for(view_line(current, "DocumentTitleChanged still here"));
      EXPECT_EQ(standin_view_count(), current + 1);
    }
    standin_clear_journal();
  }
}

std::wstring menu_text(HMENU menu, int position) {
  wchar_t text[128] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
  return text;
}

// The menu "Ansicht" prints and zooms through the view; a zoom other than 100 % shows after the
// title, also one the runtime's own keys made.
TEST_F(DailyWindow, ViewMenuPrintsAndZooms) {
  open_window();
  HMENU bar = GetMenu(window());
  const int last = GetMenuItemCount(bar) - 1;
  ASSERT_GT(last, 0);
  EXPECT_EQ(menu_text(bar, last), L"Ansicht");
  HMENU view_menu = GetSubMenu(bar, last);
  ASSERT_NE(view_menu, nullptr);
  struct Item {
    const wchar_t* label;
    std::string journal;
    // What follows the title afterwards.
    std::string zoom;
  };
  const Item kItems[] = {
      {L"Vergrößern\tStrg++", "ZoomFactor 1.10", " – 110\u00A0%"},
      {L"Vergrößern\tStrg++", "ZoomFactor 1.25", " – 125\u00A0%"},
      {L"Verkleinern\tStrg+-", "ZoomFactor 1.10", " – 110\u00A0%"},
      {L"Originalgröße\tStrg+0", "ZoomFactor 1.00", ""},
      {L"Drucken …\tStrg+P", "ShowPrintUI 0", ""},
  };
  for (const Item& item : kItems) {
    SCOPED_TRACE(item.journal);
    int found = -1;
    for (int at = 0; at < GetMenuItemCount(view_menu); ++at) {
      found = menu_text(view_menu, at) == item.label ? at : found;
    }
    ASSERT_GE(found, 0);
    SendMessageW(window(), WM_COMMAND, GetMenuItemID(view_menu, found), 0);
    wait_for(view_line(view_, item.journal));
    EXPECT_TRUE(pump_until([&] { return title() == plain_title_ + item.zoom; })) << title();
    standin_clear_journal();
  }
}

// A taskbar that records what the overlay asks of it.
class RecordingTaskbar final : public ITaskbarList3 {
 public:
  struct Overlay {
    HWND window;
    bool icon;
    std::wstring description;
  };
  std::vector<Overlay> overlays;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND window, HICON icon, LPCWSTR text) override {
    overlays.push_back({window, icon != nullptr, text != nullptr ? text : L""});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND, ULONGLONG, ULONGLONG) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND, TBPFLAG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return E_NOTIMPL; }

 private:
  ULONG references_ = 1;
};

// The pixels of an icon drawn on white, as 0x00RRGGBB.
std::vector<std::uint32_t> pixels_of(HICON icon, int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP canvas_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC canvas = CreateCompatibleDC(nullptr);
  HGDIOBJ before = SelectObject(canvas, canvas_bitmap);
  RECT all{0, 0, size, size};
  FillRect(canvas, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(canvas, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  GdiFlush();
  const auto* start = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> pixels(start, start + size * size);
  for (auto& pixel : pixels) {
    pixel &= 0x00FFFFFF;
  }
  SelectObject(canvas, before);
  DeleteDC(canvas);
  DeleteObject(canvas_bitmap);
  return pixels;
}

TEST(TaskbarOverlay, ShowsTheCountWithItsDescriptionAndGoesWithoutOne) {
  RecordingTaskbar taskbar;
  TaskbarOverlay overlay(&taskbar);
  HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
  overlay.show(window, 3);
  overlay.show(window, 120);
  overlay.show(window, 0);
  ASSERT_EQ(taskbar.overlays.size(), 3u);
  EXPECT_TRUE(taskbar.overlays[0].icon);
  EXPECT_EQ(taskbar.overlays[0].description, L"3 ungelesen");
  EXPECT_EQ(taskbar.overlays[0].window, window);
  EXPECT_EQ(taskbar.overlays[1].description, L"120 ungelesen");
  EXPECT_FALSE(taskbar.overlays[2].icon);
  EXPECT_EQ(taskbar.overlays[2].description, L"");
}

// The count is drawn: a disc with white figures, different for different counts.
TEST(TaskbarOverlay, DrawsTheCount) {
  EXPECT_EQ(draw_unread_icon(0), nullptr);
  const int size = std::max(GetSystemMetrics(SM_CXSMICON), 16);
  std::vector<std::vector<std::uint32_t>> drawn;
  for (const std::int64_t count : {1, 7, 100}) {
    HICON icon = draw_unread_icon(count);
    ASSERT_NE(icon, nullptr) << count;
    drawn.push_back(pixels_of(icon, size));
    DestroyIcon(icon);
    const auto& pixels = drawn.back();
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0xC42B1Cu), 0) << count;
    EXPECT_EQ(pixels[0], 0xFFFFFFu) << "the disc leaves the corners out: " << count;
  }
  EXPECT_NE(drawn[0], drawn[1]);
  EXPECT_NE(drawn[1], drawn[2]);
}

}  // namespace
}  // namespace verdanta::shell::win32
