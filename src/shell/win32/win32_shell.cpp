/*
 * Runs the program's windows on one UI thread: creates them, pumps their messages and finds them
 * by label. Work from other threads arrives as heap-allocated functions posted to an invisible
 * message-only window, whose procedure runs and frees them. windows_ is the central state: an
 * entry is added once both frame and view exist, and losing the last one ends the loop in run.
 * Creation, run and destruction belong on the same thread, since the COM apartment, the dispatcher
 * window and its message queue are tied to it.
 */
#include "shell/win32/win32_shell.hpp"

// After windows.h, which it needs.
#include <shellapi.h>

#include <iostream>
#include <memory>
#include <mutex>

#include "platform/os_error_text.hpp"
#include "platform/windows/wide_text.hpp"

namespace verdanta::shell::win32 {

namespace {

constexpr const wchar_t* kDispatcherClass = L"VerdantaDispatcher";
// Values from WM_APP up are free for a program's own messages, so this cannot clash with a system
// message.
constexpr UINT kRunTask = WM_APP + 1;

std::string missing_window(std::string_view label) {
  return "Es gibt kein Fenster mit der Bezeichnung „" + std::string(label) + "“.";
}

// Takes over the function that dispatch_impl released into the message and frees it afterwards,
// even if it throws. Each message must come through here exactly once: twice would free it twice,
// never would leak it.
void run_job(LPARAM lparam) {
  const std::unique_ptr<std::function<void()>> task(
      reinterpret_cast<std::function<void()>*>(lparam));
  (*task)();
}

}  // namespace

// Records the constructing thread as the UI thread, which on_ui_thread_impl later compares
// against.
Win32Shell::Win32Shell(WebView2Loader loader, std::function<void()> tell_missing_runtime,
                       HWND dispatcher)
    : loader_(loader),
      tell_missing_runtime_(std::move(tell_missing_runtime)),
      ui_thread_(GetCurrentThreadId()),
      dispatcher_(dispatcher) {}

Result<std::unique_ptr<Win32Shell>> Win32Shell::create(WebView2Loader loader,
                                                       std::function<void()> tell_missing_runtime) {
  // WebView2 lives in the UI thread's single-threaded apartment.
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE, meaning COM was already initialised on this thread in the same mode, passes as
  // success; a thread already in the multithreaded apartment fails here.
  if (FAILED(apartment)) {
    return fail(platform::os_error_text(static_cast<int>(apartment)));
  }
  WNDCLASSEXW dispatcher_class{};
  dispatcher_class.cbSize = sizeof dispatcher_class;
  dispatcher_class.lpfnWndProc = dispatcher_procedure;
  dispatcher_class.hInstance = GetModuleHandleW(nullptr);
  dispatcher_class.lpszClassName = kDispatcherClass;
  // The result is not looked at: if the class is already registered the window can still be made,
  // and any other failure shows up as a null window just below.
  RegisterClassExW(&dispatcher_class);
  HWND dispatcher = CreateWindowExW(0, kDispatcherClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  if (dispatcher == nullptr) {
    return fail(platform::os_error_text(static_cast<int>(GetLastError())));
  }
  return std::unique_ptr<Win32Shell>(
      new Win32Shell(loader, std::move(tell_missing_runtime), dispatcher));
}

// The windows go while the dispatcher still exists. DestroyWindow works only on the thread that
// created the window, so the shell must be destroyed on the UI thread.
Win32Shell::~Win32Shell() {
  windows_.clear();
  DestroyWindow(dispatcher_);
}

LRESULT CALLBACK Win32Shell::dispatcher_procedure(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam) {
  if (message == kRunTask) {
    run_job(lparam);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Shell::on_ui_thread_impl() const {
  return GetCurrentThreadId() == ui_thread_;
}

// Callable from any thread; the task runs later on the UI thread, even when the caller is already
// there. Nothing is reported if it cannot be posted: queued then still owns the task and destroys
// it without running it.
void Win32Shell::dispatch_impl(std::function<void()> task) {
  auto queued = std::make_unique<std::function<void()>>(std::move(task));
  const std::lock_guard lock(loop_end_);
  if (!loop_ended_ &&
      PostMessageW(dispatcher_, kRunTask, 0, reinterpret_cast<LPARAM>(queued.get()))) {
    queued.release();  // the message owns it now
  }
}

// Must be called on the thread that created the shell, because messages for the dispatcher arrive
// in that thread's queue. set_up is expected to open the first window; if it opens none, the loop
// body never runs.
Result<void> Win32Shell::run(const std::function<Result<void>()>& set_up) {
  if (Result<void> ready = set_up(); !ready) {
    return ready;
  }
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 for an error, and the comparison ends the loop on
  // both.
  while (!windows_.empty() && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Tasks posted before the end still run, so that nobody waits for them in vain.
  const std::lock_guard lock(loop_end_);
  while (PeekMessageW(&message, dispatcher_, kRunTask, kRunTask, PM_REMOVE)) {
    run_job(message.lParam);
  }
  // Written under the lock that dispatch_impl holds while posting, so no task can slip into the
  // queue once the flag is set.
  loop_ended_ = true;
  return {};
}

// The pointer is valid only until the entry is erased. Handlers therefore keep the label and look
// it up again each time, and treat null as a window that has closed.
Win32Shell::Window* Win32Shell::find(std::string_view label) {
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

bool Win32Shell::has_window_impl(std::string_view label) {
  return find(label) != nullptr;
}

// Builds the frame first, because the view needs its handle, and stores both only when both exist.
// Until then they are locals, so an early return leaves no half-made entry in windows_.
Result<void> Win32Shell::create_window_impl(const WindowSettings& settings) {
  if (find(settings.label) != nullptr) {
    return fail("Es gibt schon ein Fenster mit der Bezeichnung „" + settings.label + "“.");
  }
  // Without a runtime no view can be made; the user is told why, once.
  if (auto runtime = loader_.runtime_version(); !runtime) {
    // The flag is set before the notice is shown, so a further attempt made while it is open does
    // not bring up a second one.
    if (!told_missing_runtime_ && tell_missing_runtime_) {
      told_missing_runtime_ = true;
      tell_missing_runtime_();
    }
    return fail(runtime.error());
  }
  if (settings.command_bridge) {
    return fail("Die Befehlsbrücke gibt es unter Windows noch nicht.");
  }
  const std::string label = settings.label;
  TopLevelWindow::Handlers handlers;
  // The hook and label are copied, since settings is only borrowed for this call while the
  // handlers live as long as the frame.
  handlers.on_menu = [on_menu = settings.hooks.on_menu, label](const std::string& item) {
    if (on_menu) {
      on_menu(label, item);
    }
  };
  // Size messages can arrive while the window is still being built; the lookup finds no entry then
  // and the message is ignored.
  handlers.on_resize = [this, label](const RECT& client) {
    if (Window* window = find(label); window != nullptr && window->view) {
      window->view->resize(client);
    }
  };
  handlers.on_destroyed = [this, label] { forget(label); };
  auto frame = TopLevelWindow::create(settings, std::move(handlers));
  if (!frame) {
    return fail(frame.error());
  }
  // A view that cannot be finished later closes its window; the reason goes to the error
  // output, since the caller has long had its answer.
  auto view = WebView::attach(
      loader_, (*frame)->handle(), settings.data_folder, settings.address, settings.hooks,
      [this, label](Result<void> ready) {
        if (!ready) {
          std::cerr << "Das Fenster konnte nicht geöffnet werden: " << ready.error() << '\n';
          // Looked up by label because the user may have closed the window before the view
          // reported its failure.
          if (Window* window = find(label)) {
            window->frame->request_close();
          }
        }
      });
  if (!view) {
    return fail(view.error());
  }
  Window& window = windows_[label];
  window.frame = std::move(frame).value();
  window.view = std::move(view).value();
  // Shown only after both parts are stored, so a resize set off by showing the window already
  // finds its view.
  window.frame->show();
  return {};
}

void Win32Shell::show_window_impl(std::string_view label) {
  if (Window* window = find(label)) {
    window->frame->show();
  }
}

void Win32Shell::set_title_impl(std::string_view label, std::string_view title) {
  if (Window* window = find(label)) {
    window->frame->set_title(title);
  }
}

void Win32Shell::set_title_bar_color_impl(std::string_view label, std::optional<Rgb> color) {
  if (Window* window = find(label)) {
    window->frame->set_title_bar_color(color);
  }
}

void Win32Shell::request_close_impl(std::string_view label) {
  if (Window* window = find(label)) {
    window->frame->request_close();
  }
}

// Drops the window at once, without going through request_close. The check keeps an unknown label
// away from forget, which would post a quit message whenever no window is left.
void Win32Shell::destroy_window_impl(std::string_view label) {
  if (find(label) != nullptr) {
    forget(std::string(label));
  }
}

Result<void> Win32Shell::evaluate_script_impl(std::string_view label, std::string_view script) {
  Window* window = find(label);
  if (window == nullptr) {
    return fail(missing_window(label));
  }
  // The view is used unchecked, because entries in windows_ receive frame and view together in
  // create_window_impl.
  return window->view->evaluate_script(script);
}

std::optional<std::string> Win32Shell::current_address_impl(std::string_view label) {
  Window* window = find(label);
  if (window == nullptr) {
    return std::nullopt;
  }
  return window->view->current_address();
}

Result<void> Win32Shell::install_offline_redirect_impl(
    std::string_view label, std::string offline_address,
    std::function<bool(const LoadOutcome&)> wants_offline_page) {
  Window* window = find(label);
  if (window == nullptr) {
    return fail(missing_window(label));
  }
  return window->view->install_offline_redirect(std::move(offline_address),
                                                std::move(wants_offline_page));
}

Result<void> Win32Shell::open_in_default_application(const std::string& address) {
  const std::wstring wide = platform::wide_from_utf8(address);
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // NOASYNC makes the call finish its launch work before returning, so it does not depend on this
  // thread continuing to pump messages. NO_UI suppresses the system's error box; the failure goes
  // back to the caller as text instead.
  execute.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  execute.lpVerb = L"open";
  execute.lpFile = wide.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&execute)) {
    return fail(platform::os_error_text(static_cast<int>(GetLastError())));
  }
  return {};
}

void Win32Shell::spawn(std::function<void()> task) {
  runtime_.spawn(std::move(task));
}

}  // namespace verdanta::shell::win32
