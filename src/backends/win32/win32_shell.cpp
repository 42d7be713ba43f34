/*
 * Owns the program's windows by label, each with its view and popups, and brings work from other
 * threads to the UI thread. Two private messages to a hidden window carry heap-allocated tasks:
 * kRunTask for dispatch_impl(), kRunLater for post_to_ui(). Views call back through services_,
 * whose functions look the window up by label when they run, so one that has closed meanwhile is
 * simply not found. Making a window pumps messages on the spot until its view answers, while the
 * shell's own tasks are held back. create() has to be called on the thread that later calls run().
 */
#include "backends/win32/win32_shell.hpp"

// After windows.h, which it needs.
#include <shellapi.h>

#include <iostream>
#include <limits>
#include <memory>
#include <mutex>

#include "backends/win32/attention.hpp"
#include "platform/hand_over.hpp"
#include "platform/os_error_text.hpp"
#include "platform/windows/wide_text.hpp"
#include "window_rules/external_opening.hpp"
#include "window_rules/site_decisions_file.hpp"
#include "window_rules/unread_count.hpp"
#include "window_rules/view_policy.hpp"
#include "window_rules/view_sentences.hpp"
#include "window_rules/zoom_indicator.hpp"

namespace verdanta::shell::win32 {

namespace {

constexpr const wchar_t* kDispatcherClass = L"VerdantaDispatcher";
// The two numbers must stay adjacent: run() drains exactly this range at the end and pump_until()
// leaves exactly this range in the queue.
constexpr UINT kRunTask = WM_APP + 1;
constexpr UINT kRunLater = WM_APP + 2;
constexpr const char* kClosedBeforeReady =
    "Das Fenster wurde geschlossen, bevor seine Webansicht bereit war.";

std::string missing_window(std::string_view label) {
  return window_rules::no_window_text(label);
}

Result<void> shell_execute(const std::string& address) {
  const std::wstring wide = platform::wide_from_utf8(address);
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // NOASYNC keeps the call from returning before the launch work is done, and NO_UI suppresses the
  // system's error box, so a failure comes back only as the text below.
  execute.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  execute.lpVerb = L"open";
  execute.lpFile = wide.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&execute)) {
    return fail(platform::os_error_text(static_cast<int>(GetLastError())));
  }
  return {};
}

// Both kinds of message carry a task that the message owns.
void run_task(LPARAM lparam) {
  // Ownership is taken before the call, so the task is freed even when it throws.
  const std::unique_ptr<std::function<void()>> task(
      reinterpret_cast<std::function<void()>*>(lparam));
  (*task)();
}

}  // namespace

// Fills services_ before any window exists. Its functions capture `this`, so the shell must stay
// at one address and outlive the views that use them.
Win32Shell::Win32Shell(WebView2Loader loader, std::function<void()> tell_missing_runtime,
                       Win32ShellOptions options, HWND dispatcher)
    : loader_(loader),
      tell_missing_runtime_(std::move(tell_missing_runtime)),
      ui_thread_(GetCurrentThreadId()),
      dispatcher_(dispatcher),
      open_address_(options.open_address ? std::move(options.open_address) : shell_execute),
      single_instance_(options.single_instance),
      window_state_(std::move(options.window_state_file)) {
  services_.find_asset = std::move(options.find_asset);
  services_.content_security_policy = std::move(options.content_security_policy);
  services_.bridge_handler = std::move(options.bridge_handler);
  services_.run_command = [this](std::function<void()> task) { spawn(std::move(task)); };
  services_.post_to_ui = [this](std::function<void()> task) { post_to_ui(std::move(task)); };
  // Callable from any thread, as it only posts. The task is dropped without notice when the window
  // has gone or its view has no core by the time the message runs.
  services_.with_view = [this](const std::string& label, std::function<void(ICoreWebView2*)> task) {
    post_to_ui([this, label, task = std::move(task)] {
      if (Window* window = find(label); window != nullptr && window->view->core() != nullptr) {
        task(window->view->core());
      }
    });
  };
  services_.open_popup = [this](const std::string& label, ICoreWebView2Environment* environment,
                                PendingPopup popup) {
    open_popup(label, environment, std::move(popup));
  };
  services_.show_unread = [this](const std::string& label, std::int64_t count) {
    show_unread(label, count);
  };
  services_.ask_attention = [this](const std::string& label) {
    if (Window* window = find(label)) {
      flash_until_focused(window->frame->handle());
    }
  };
  services_.renew_view = [this](const std::string& label) { renew_view(label); };
  services_.show_sign_in_title = [this](HWND shown_in, const std::string& sign_in_title) {
    show_sign_in_title(shown_in, sign_in_title);
  };
  services_.show_zoom = [this](const std::string& label, int percent) {
    if (Window* window = find(label)) {
      // Kept in the window, so that a later change of title or count still shows the zoom.
      window->zoom = percent;
      window->frame->set_title(shown_title(*window));
    }
  };
  taskbar_ = TaskbarOverlay::connect();
}

Result<std::unique_ptr<Win32Shell>> Win32Shell::create(WebView2Loader loader,
                                                       std::function<void()> tell_missing_runtime,
                                                       Win32ShellOptions options) {
  // WebView2 lives in the UI thread's single-threaded apartment.
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(apartment)) {
    return fail(platform::os_error_text(static_cast<int>(apartment)));
  }
  WNDCLASSEXW dispatcher_class{};
  dispatcher_class.cbSize = sizeof dispatcher_class;
  dispatcher_class.lpfnWndProc = dispatcher_procedure;
  dispatcher_class.hInstance = GetModuleHandleW(nullptr);
  dispatcher_class.lpszClassName = kDispatcherClass;
  // The result goes untested: when the class is already registered the next call works all the
  // same, and when it is missing CreateWindowExW reports the failure.
  RegisterClassExW(&dispatcher_class);
  // A message-only window is invisible and gets no broadcasts. Because the tasks are addressed to
  // a window and not to the thread, a modal loop run by a dialog delivers them too.
  HWND dispatcher = CreateWindowExW(0, kDispatcherClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  if (dispatcher == nullptr) {
    return fail(platform::os_error_text(static_cast<int>(GetLastError())));
  }
  // Plain new, because the constructor is private and std::make_unique could not reach it.
  return std::unique_ptr<Win32Shell>(
      new Win32Shell(loader, std::move(tell_missing_runtime), std::move(options), dispatcher));
}

Win32Shell::~Win32Shell() {
  // Members go in reverse order of declaration, which would take services_, taskbar_ and
  // window_state_ before windows_. Clearing the map here lets the windows go while those, and the
  // dispatcher, still stand.
  windows_.clear();
  DestroyWindow(dispatcher_);
}

LRESULT CALLBACK Win32Shell::dispatcher_procedure(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam) {
  // While the loop runs both kinds are treated alike; they differ only in the drain at the end of
  // run(), where kRunTask is run and kRunLater is deleted.
  if (message == kRunTask || message == kRunLater) {
    run_task(lparam);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Shell::on_ui_thread_impl() const {
  return GetCurrentThreadId() == ui_thread_;
}

void Win32Shell::dispatch_impl(std::function<void()> task) {
  // The unique_ptr keeps the task until the post has succeeded, so a full queue or an ended loop
  // leaks nothing. It is declared before the lock, so a dropped task is destroyed after the mutex
  // has been released.
  auto queued = std::make_unique<std::function<void()>>(std::move(task));
  const std::lock_guard lock(loop_end_);
  if (!loop_ended_ &&
      PostMessageW(dispatcher_, kRunTask, 0, reinterpret_cast<LPARAM>(queued.get()))) {
    queued.release();  // the message owns it now
  }
}

void Win32Shell::post_to_ui(std::function<void()> task) {
  auto* posted = new std::function<void()>(std::move(task));
  const std::lock_guard lock(loop_end_);
  if (loop_ended_ || !PostMessageW(dispatcher_, kRunLater, 0, reinterpret_cast<LPARAM>(posted))) {
    delete posted;
  }
}

Result<void> Win32Shell::run(std::function<Result<void>()> set_up) {
  Result<void> ready = set_up();
  MSG message;
  // A failed set-up skips the loop, and a set-up that made no window ends it at once, as no
  // closing window would ever post the quit message. GetMessageW gives 0 for WM_QUIT and -1 for an
  // error; both end the loop.
  while (ready && !windows_.empty() && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  {
    // Tasks posted before the end still run, so that nobody waits for them in vain.
    const std::lock_guard lock(loop_end_);
    while (PeekMessageW(&message, dispatcher_, kRunTask, kRunLater, PM_REMOVE)) {
      if (message.message == kRunTask) {
        run_task(message.lParam);
      } else {
        delete reinterpret_cast<std::function<void()>*>(message.lParam);
      }
    }
    loop_ended_ = true;
  }
  // No later start is received any more: its listener would post to a shell that may go now.
  if (single_instance_ != nullptr) {
    single_instance_->stop_listening();
  }
  return ready;
}

void Win32Shell::set_bridge_handler(BridgeHandler handler) {
  services_.bridge_handler = std::move(handler);
}

void Win32Shell::receive_hand_overs(
    std::function<void(std::optional<std::string> open_address)> on_hand_over) {
  if (single_instance_ == nullptr) {
    return;
  }
  // Shared, so that the messages of all later starts call the same function object instead of a
  // copy each.
  auto handler = std::make_shared<decltype(on_hand_over)>(std::move(on_hand_over));
  single_instance_->listen([this, handler](std::string message) {
    // The message is decoded where listen() calls back, and only the handler runs on the UI
    // thread. The lambda is mutable so that the address can be moved out of it.
    post_to_ui([handler, hand_over = platform::decode_hand_over(message)]() mutable {
      (*handler)(std::move(hand_over.open_address));
    });
  });
}

Win32Shell::Window* Win32Shell::find(std::string_view label) {
  // std::less<> lets the map be searched with a string_view without building a string. Map nodes
  // do not move, so the returned pointer survives the adding or removing of other windows, but not
  // forget() for this label.
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : &found->second;
}

// The loop ends when the last window has gone.
void Win32Shell::forget(const std::string& label) {
  windows_.erase(label);
  if (windows_.empty()) {
    PostQuitMessage(0);
  }
}

WindowLabels Win32Shell::open_windows_impl() {
  WindowLabels labels;
  for (const auto& [label, window] : windows_) {
    labels.insert(label);
  }
  return labels;
}

Result<void> Win32Shell::create_window_impl(const WindowSettings& settings) {
  if (find(settings.label) != nullptr) {
    return fail(window_rules::window_exists_text(settings.label));
  }
  // Without a runtime no view can be made; the user is told why, once.
  if (auto runtime = loader_.runtime_version(); !runtime) {
    tell_missing_runtime_once();
    return fail(runtime.error());
  }
  const std::string label = settings.label;
  ViewRules rules{label,
                  settings.command_bridge,
                  window_rules::server_origin_of(settings),
                  window_rules::site_decisions_file(settings.data_folder),
                  nullptr,
                  settings.asset_paths};
  // One object behind a shared_ptr: the menu handlers, the view, a renewed view and the popups all
  // see the same decisions.
  if (rules.server_origin) {
    rules.decisions = std::make_shared<window_rules::SiteDecisions>(
        window_rules::read_site_decisions(rules.permissions_file));
  }
  TopLevelWindow::Handlers handlers;
  handlers.on_menu = [on_menu = settings.hooks.on_menu, label](const std::string& item) {
    if (on_menu) {
      on_menu(label, item);
    }
  };
  // The frame may send messages while it is being made, before windows_ knows the label. find()
  // then gives null and they are ignored; the handlers below rely on the same test.
  handlers.on_resize = [this, label](const RECT& client) {
    if (Window* window = find(label); window != nullptr && window->view) {
      window->view->resize(client);
    }
  };
  handlers.on_focus = [this, label] {
    if (Window* window = find(label); window != nullptr && window->view) {
      window->view->focus();
      window->view->window_activated();
    }
  };
  handlers.on_move = [this, label] {
    if (Window* window = find(label); window != nullptr && window->view) {
      window->view->window_moved();
    }
  };
  if (rules.decisions) {
    handlers.has_site_decisions = [decisions = rules.decisions,
                                   sign_in_labels = settings.hooks.sign_in.labels] {
      return !decisions->empty() || (sign_in_labels && !sign_in_labels().empty());
    };
    handlers.on_site_permissions = [this, label] {
      if (Window* window = find(label)) {
        review_site_decisions(window->frame->handle(), window->rules,
                              window->settings.hooks.sign_in);
      }
    };
  }
  // The placement is read while the window handle still exists; on_destroyed comes too late for
  // that, as it removes the whole entry.
  handlers.on_destroying = [this, label](HWND closing) {
    remember_placement(window_state_, label, closing);
  };
  handlers.on_destroyed = [this, label] { forget(label); };
  auto frame = TopLevelWindow::create(settings, std::move(handlers));
  if (!frame) {
    return fail(frame.error());
  }
  // The runtime makes the view later; the window is answered for once it has its view, and a
  // window whose view cannot be made goes again without having been shown.
  auto made = std::make_shared<std::optional<Result<void>>>();
  // The callback touches nothing but the shared slot, so it may still come after this function has
  // given up and returned. An empty slot means that the view has not answered yet.
  auto view = WebView::attach(loader_, (*frame)->handle(), settings.data_folder, settings.address,
                              settings.hooks, settings.offline, rules, services_,
                              [made](Result<void> ready) { *made = std::move(ready); });
  if (!view) {
    return fail(view.error());
  }
  // The entry is made only now, so a failure of the frame or of attach() leaves no half-made
  // window under the label.
  Window& window = windows_[label];
  window.frame = std::move(frame).value();
  window.view = std::move(view).value();
  window.settings = settings;
  window.rules = std::move(rules);
  window.offline = settings.offline;
  window.color = settings.title_bar_color;
  window.frame->set_title_bar_color(settings.title_bar_color);
  if (window.rules.server_origin) {
    // The menu gets a lookup instead of a pointer to the view, because renew_view() replaces the
    // view while the menu stays.
    window.view_menu = std::make_unique<ViewMenu>(window.frame->handle(), [this, label] {
      Window* shown = find(label);
      return shown != nullptr ? shown->view.get() : nullptr;
    });
  }
  pump_until([this, &label, made] { return made->has_value() || find(label) == nullptr; });
  // Looked up again, because the messages just pumped may have closed the window and left `window`
  // dangling.
  Window* shown = find(label);
  // An installed runtime too old for the program counts as none.
  if (shown != nullptr && shown->view->runtime_too_old()) {
    tell_missing_runtime_once();
  }
  // Three cases fail: the window has closed, the loop was told to end before the view answered, or
  // the view answered with an error. Only the last has a reason of its own; the others get
  // kClosedBeforeReady. A window that is still there is removed.
  if (shown == nullptr || !made->has_value() || !**made) {
    const std::string reason =
        made->has_value() && !**made ? (*made)->error() : std::string(kClosedBeforeReady);
    if (shown != nullptr) {
      forget(label);
    }
    return fail(reason);
  }
  // The placement is restored before the first show, so the window does not appear in one place
  // and jump to another.
  if (const auto remembered = window_state_.find(label)) {
    shown->frame->place([&](HWND placed) { restore_placement(placed, *remembered); });
  }
  shown->frame->show();
  shown->view->focus();
  return {};
}

void Win32Shell::tell_missing_runtime_once() {
  if (!told_missing_runtime_ && tell_missing_runtime_) {
    // Set before the call, so that a dialog which runs messages of its own cannot lead to a second
    // one.
    told_missing_runtime_ = true;
    tell_missing_runtime_();
  }
}

void Win32Shell::pump_until(const std::function<bool()>& done) {
  // The shell's own tasks wait: each may wait for a window in turn, or close this one.
  constexpr UINT kAfterTasks = kRunLater + 1;
  constexpr UINT kLastMessage = std::numeric_limits<UINT>::max();
  MSG message;
  while (!done()) {
    // With WM_APP at 0x8000 the tasks are 0x8001 and 0x8002, so the first call takes 0 to 0x8000
    // and the second takes 0x8003 upwards. The filter covers every window of the thread, so no
    // other window should use those two numbers for something that must arrive during the wait.
    if (PeekMessageW(&message, nullptr, 0, kRunTask - 1, PM_REMOVE) ||
        PeekMessageW(&message, nullptr, kAfterTasks, kLastMessage, PM_REMOVE)) {
      // The end of the loop is for the loop: it gets it back, and the waiting ends.
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        // This returns with done() still false, so the caller has to test the outcome itself.
        return;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
      continue;
    }
    // Sleeps until new input arrives, but at most 50 ms, so that done() is asked again even when
    // no message comes.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
}

void Win32Shell::show_window_impl(std::string_view label) {
  if (Window* window = find(label)) {
    window->frame->show();
    window->view->focus();
  }
}

void Win32Shell::set_title_impl(std::string_view label, std::string_view title) {
  if (Window* window = find(label)) {
    // Stored even while a sign-in title hides it, because show_sign_in_title() and shown_title()
    // return to it afterwards.
    window->settings.title = title;
    window->frame->set_title(shown_title(*window));
    for (const auto& popup : window->popups) {
      // A popup on a sign-in site keeps the title that tells where the user types.
      if (popup->sign_in_title.empty()) {
        popup->frame->set_title(title);
      }
    }
  }
}

void Win32Shell::set_title_bar_color_impl(std::string_view label, std::optional<Rgb> color) {
  if (Window* window = find(label)) {
    // Stored as well as applied, since open_popup() gives the colour to popups made later.
    window->color = color;
    window->frame->set_title_bar_color(color);
    for (const auto& popup : window->popups) {
      popup->frame->set_title_bar_color(color);
    }
  }
}

void Win32Shell::request_close_impl(std::string_view label) {
  if (Window* window = find(label)) {
    window->frame->request_close();
  }
}

void Win32Shell::destroy_window_impl(std::string_view label) {
  if (Window* window = find(label)) {
    // Has to come before forget(), which drops the frame and its handle.
    remember_placement(window_state_, std::string(label), window->frame->handle());
    forget(std::string(label));
  }
}

Result<void> Win32Shell::evaluate_script_impl(std::string_view label, std::string_view script) {
  Window* window = find(label);
  if (window == nullptr) {
    return fail(missing_window(label));
  }
  return window->view->evaluate_script(script);
}

std::optional<std::string> Win32Shell::current_address_impl(std::string_view label) {
  Window* window = find(label);
  if (window == nullptr) {
    return std::nullopt;
  }
  return window->view->current_address();
}

Result<void> Win32Shell::load_address_impl(std::string_view label, std::string_view address) {
  Window* window = find(label);
  // A view that has no core yet is answered like a missing window, with the same text.
  if (window == nullptr || window->view->core() == nullptr) {
    return fail(missing_window(label));
  }
  // Success means that the navigation has started, not that the page has loaded.
  if (FAILED(window->view->core()->Navigate(platform::wide_from_utf8(address).c_str()))) {
    return fail("Die Adresse konnte nicht geladen werden.");
  }
  return {};
}

Result<void> Win32Shell::install_offline_redirect_impl(
    std::string_view label, std::string offline_address,
    std::function<bool(const LoadOutcome&)> wants_offline_page) {
  Window* window = find(label);
  if (window == nullptr) {
    return fail(missing_window(label));
  }
  Result<void> installed =
      window->view->install_offline_redirect(offline_address, wants_offline_page);
  if (installed) {
    // Replaced only after the view has accepted the redirect, so a failed call leaves the earlier
    // one for renew_view() and open_popup().
    window->offline = OfflineRedirect{std::move(offline_address), std::move(wants_offline_page)};
  }
  return installed;
}

void Win32Shell::show_sign_in_title(HWND shown_in, const std::string& sign_in_title) {
  for (auto& [label, window] : windows_) {
    if (window.frame->handle() == shown_in) {
      window.sign_in_title = sign_in_title;
      window.frame->set_title(shown_title(window));
      return;
    }
    for (auto& popup : window.popups) {
      // A popup is in the list before its frame exists, because open_popup() adds it first; hence
      // the null test.
      if (popup->frame && popup->frame->handle() == shown_in) {
        popup->sign_in_title = sign_in_title;
        // An empty sign-in title brings back the window's plain title; a popup shows neither count
        // nor zoom.
        popup->frame->set_title(sign_in_title.empty() ? window.settings.title : sign_in_title);
        return;
      }
    }
  }
}

std::string Win32Shell::shown_title(const Window& window) {
  // A sign-in title replaces everything, so neither the count nor the zoom can push aside where
  // the user is typing.
  if (!window.sign_in_title.empty()) {
    return window.sign_in_title;
  }
  const std::string title = window_rules::title_with_unread(window.unread, window.settings.title);
  const auto zoom = window_rules::zoom_indicator_text(window.zoom);
  return zoom ? title + " – " + *zoom : title;
}

void Win32Shell::show_unread(const std::string& label, std::int64_t count) {
  if (Window* window = find(label)) {
    window->unread = count;
    window->frame->set_title(shown_title(*window));
    if (taskbar_) {
      taskbar_->show(window->frame->handle(), count);
    }
  }
}

void Win32Shell::renew_view(const std::string& label) {
  Window* window = find(label);
  if (window == nullptr) {
    return;
  }
  // Falls back on the window's first address when the failed view can no longer tell its own.
  const std::string address = window->view->current_address().value_or(window->settings.address);
  auto fresh = WebView::attach(loader_, window->frame->handle(), window->settings.data_folder,
                               address, window->settings.hooks, window->offline, window->rules,
                               services_, [this, label](Result<void> ready) {
                                 // Looked up anew, as the answer may come after the window has
                                 // closed. If the view cannot be made, the window is asked to
                                 // close instead of staying empty.
                                 Window* renewed = find(label);
                                 if (!ready && renewed != nullptr) {
                                   renewed->frame->request_close();
                                 } else if (renewed != nullptr) {
                                   renewed->view->focus();
                                 }
                               });
  if (!fresh) {
    window->frame->request_close();
    return;
  }
  // The old view goes only here, once attach() has accepted the new one. When attach() fails at
  // once, the old view stays until the frame closes.
  window->view = std::move(fresh).value();
  // The new page tells its count and takes its zoom afresh.
  window->zoom = 100;
  show_unread(label, 0);
}

// A popup window: the opener's size, title and colours, no menu; it goes when its page closes it,
// when the user does, or with its window.
void Win32Shell::open_popup(const std::string& label, ICoreWebView2Environment* environment,
                            PendingPopup popup) {
  Window* opener = find(label);
  if (opener == nullptr) {
    // Each way out either refuses the pending popup or hands it to adopt(), so the page that asked
    // for it does not go unanswered.
    refuse(popup);
    return;
  }
  WindowSettings settings = opener->settings;
  settings.menu.reset();
  // The handlers keep this pointer. It stays valid when the vector grows, because each Popup lies
  // in its own heap block, and it ends when on_destroyed erases the popup or the opener goes.
  auto* made = opener->popups.emplace_back(std::make_unique<Popup>()).get();
  TopLevelWindow::Handlers handlers;
  handlers.on_resize = [made](const RECT& client) {
    if (made->view) {
      made->view->resize(client);
    }
  };
  handlers.on_focus = [made] {
    if (made->view) {
      made->view->focus();
    }
  };
  handlers.on_move = [made] {
    if (made->view) {
      made->view->window_moved();
    }
  };
  handlers.on_destroyed = [this, label, made] {
    // When the opener has already gone its popups went with it, and there is nothing left to
    // erase.
    if (Window* window = find(label)) {
      std::erase_if(window->popups, [made](const auto& kept) { return kept.get() == made; });
    }
  };
  auto frame = TopLevelWindow::create(settings, std::move(handlers));
  if (!frame) {
    opener->popups.pop_back();
    refuse(popup);
    return;
  }
  made->frame = std::move(frame).value();
  made->frame->set_title_bar_color(opener->color);
  // A popup that cannot be made closes; it follows its window's offline redirect.
  auto on_ready = [made](Result<void> ready) {
    if (!ready) {
      made->frame->request_close();
    } else if (made->view) {
      // The view is tested because the answer may come while adopt() is still running, before
      // made->view has been assigned.
      made->view->focus();
    }
  };
  made->view = WebView::adopt(environment, made->frame->handle(), settings.hooks, opener->offline,
                              opener->rules, services_, std::move(popup), std::move(on_ready));
  // Shown at once, unlike a window from create_window_impl(), which stays hidden until its view is
  // ready.
  made->frame->show();
}

Result<void> Win32Shell::open_in_default_application(const std::string& address) {
  // The caller gets success as soon as the task is posted; a failure to open the address shows up
  // only on the error stream.
  post_to_ui([this, address] {
    if (auto opened = open_address_(address); !opened) {
      std::cerr << window_rules::kOpeningFailed << opened.error() << '\n';
    }
  });
  return {};
}

bool Win32Shell::shows_foreign_frame(std::string_view label) {
  const Window* window = find(label);
  return window != nullptr && window->view->shows_foreign_frame();
}

void Win32Shell::spawn(std::function<void()> task) {
  // services_.run_command ends here too, so the views' commands share one runtime with the tasks
  // the program spawns itself.
  runtime_.spawn(std::move(task));
}

}  // namespace verdanta::shell::win32
