// What the page of a view does when a test plays it: links, popups, messages, requests.
#include "web_view.hpp"

namespace standin {
namespace {

const char* permission_state_name(COREWEBVIEW2_PERMISSION_STATE value) {
  switch (value) {
    case COREWEBVIEW2_PERMISSION_STATE_ALLOW:
      return "allow";
    case COREWEBVIEW2_PERMISSION_STATE_DENY:
      return "deny";
    default:
      return "default";
  }
}

}  // namespace

void View::open_window(const std::wstring& uri, bool user_initiated) {
  post([view = Ref<View>(this), uri, user_initiated] {
    if (view->closed_) {
      return;
    }
    auto args = Ref<NewWindowRequestedArgs>::adopt(new NewWindowRequestedArgs);
    args->uri = uri;
    args->user_initiated = user_initiated ? TRUE : FALSE;
    args->deferrals = std::make_shared<Deferrals>([view, args, uri, user_initiated] {
      if (args->new_window) {
        // The shell's view is ours: the runtime takes it over and loads the address in it.
        auto* opened = static_cast<View*>(reinterpret_cast<ViewInterface*>(args->new_window.get()));
        note(view->name() + ": new window in " + opened->name());
        opened->navigate(uri, user_initiated);
      } else if (args->handled) {
        note(view->name() + ": new window refused " + utf8(uri));
      } else {
        note(view->name() + ": the runtime opens a window of its own for " + utf8(uri));
      }
    });
    view->new_window_requested_.raise(view->as_view(), args->com());
    args->deferrals->handlers_returned();
  });
}

void View::post_message(const std::wstring& source, const std::wstring& message, bool as_string) {
  post([view = Ref<View>(this), source, message, as_string] {
    if (view->closed_) {
      return;
    }
    // Without the setting the page has no chrome.webview.postMessage.
    if (!view->settings_->web_messages) {
      note(view->name() + ": web messages are off, nothing sent from " + utf8(source));
      return;
    }
    auto args = Ref<WebMessageReceivedArgs>::adopt(new WebMessageReceivedArgs);
    args->source = source;
    args->message = message;
    args->as_string = as_string;
    note(view->name() + ": message from " + utf8(source));
    view->web_message_received_.raise(view->as_view(), args->com());
  });
}

void View::request_resource(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  post([view = Ref<View>(this), uri, context] {
    if (view->closed_) {
      return;
    }
    if (!view->filtered(uri, context)) {
      note(view->name() + ": no filter for " + utf8(uri));
      return;
    }
    view->serve(uri, context, [](const WebResourceResponse*) {});
  });
}

void View::request_permission(const std::wstring& uri, COREWEBVIEW2_PERMISSION_KIND kind,
                              bool user_initiated) {
  post([view = Ref<View>(this), uri, kind, user_initiated] {
    if (view->closed_) {
      return;
    }
    auto args = Ref<PermissionRequestedArgs>::adopt(new PermissionRequestedArgs);
    args->uri = uri;
    args->kind = kind;
    args->user_initiated = user_initiated ? TRUE : FALSE;
    args->deferrals = std::make_shared<Deferrals>([view, args, uri, kind] {
      note(view->name() + ": permission " + std::to_string(kind) + " for " + utf8(uri) + " " +
           permission_state_name(args->permission_state) + " saved " +
           std::to_string(args->saves_in_profile));
    });
    view->permission_requested_.raise(
        view->as_view(), reinterpret_cast<ICoreWebView2PermissionRequestedEventArgs*>(args->com()));
    args->deferrals->handlers_returned();
  });
}

void View::start_download(const std::wstring& uri, const std::wstring& suggested_path) {
  post([view = Ref<View>(this), uri, suggested_path] {
    if (view->closed_) {
      return;
    }
    auto args = Ref<DownloadStartingArgs>::adopt(new DownloadStartingArgs);
    args->result_path = suggested_path;
    args->operation = Ref<DownloadOperation>::adopt(new DownloadOperation(uri));
    args->deferrals = std::make_shared<Deferrals>([view, args, uri] {
      if (args->cancel) {
        note(view->name() + ": download cancelled " + utf8(uri));
      } else {
        note(view->name() + ": download of " + utf8(uri) + " to " + utf8(args->result_path));
      }
    });
    view->download_starting_.raise(view->as_view(), args->com());
    args->deferrals->handlers_returned();
  });
}

bool View::take_as_new_window() {
  if (navigation_ != 0) {
    note(name() + ": has navigated, cannot be a new window");
    return false;
  }
  for (const Filter& filter : filters_) {
    note(name() + ": filter added before put_NewWindow does not hold: " + utf8(filter.pattern));
  }
  filters_.clear();
  return true;
}

void View::close_window() {
  post([view = Ref<View>(this)] {
    if (!view->closed_) {
      view->window_close_requested_.raise(view->as_view(), static_cast<IUnknown*>(nullptr));
    }
  });
}

}  // namespace standin
