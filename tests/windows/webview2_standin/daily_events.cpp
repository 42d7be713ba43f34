// The view's title, its failing processes and its notifications, as a test plays them.
#include "standin_control.h"
#include "web_view.hpp"

#include <cstdio>

namespace standin {
namespace {

// The arguments of one process failure. `fail_process` creates the object, sets `kind` and hands
// it to the handlers.
class ProcessFailedArgs final
    : public ComObject<ProcessFailedArgs, ICoreWebView2ProcessFailedEventArgs,
                       ICoreWebView2ProcessFailedEventArgsVtbl> {
 public:
  // `ComObject::query` answers these ids besides IUnknown and refuses the rest with E_NOINTERFACE.
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2ProcessFailedEventArgs};
  // Runs once, when the class's table is built. Slots not set here keep `not_implemented`.
  static void implement(ICoreWebView2ProcessFailedEventArgsVtbl& table) {
    table.get_ProcessFailedKind = [](ICoreWebView2ProcessFailedEventArgs* object,
                                     COREWEBVIEW2_PROCESS_FAILED_KIND* out) -> HRESULT {
      *out = self(object)->kind;
      return S_OK;
    };
  }

  COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
};

// The notification itself is never read by the shell; its getters stay unimplemented.
class NotificationReceivedArgs final
    : public ComObject<NotificationReceivedArgs, ICoreWebView2NotificationReceivedEventArgs,
                       ICoreWebView2NotificationReceivedEventArgsVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2NotificationReceivedEventArgs};
  static void implement(ICoreWebView2NotificationReceivedEventArgsVtbl& table) {
    // Only records the handler's answer; `show_notification` reads it after the event has been
    // raised.
    table.put_Handled = [](ICoreWebView2NotificationReceivedEventArgs* object,
                           BOOL value) -> HRESULT {
      self(object)->handled = value;
      return S_OK;
    };
  }

  BOOL handled = FALSE;
};

// Null for an unknown id, with a journal entry, so the functions at the end of the file can simply
// skip the action.
View* played(int id) {
  const auto& views = state().views;
  View* view = id >= 0 && static_cast<std::size_t>(id) < views.size()
                   ? views[static_cast<std::size_t>(id)]
                   : nullptr;
  if (view == nullptr) {
    note("there is no " + view_name(id));
  }
  return view;
}

}  // namespace

// Fills the view's slots for title, reload, printing and the three events. The table is shared, so
// its functions capture nothing and find their view through `self(object)`. The token an add
// function gives out is what the matching remove function expects.
void View::implement_daily(ViewTable& table) {
  using V = ViewInterface;
  table.get_DocumentTitle = [](V* object, LPWSTR* out) {
    return give_string(self(object)->title_, out);
  };
  // The page loads again, as a navigation to the address it shows.
  table.Reload = [](V* object) -> HRESULT {
    View* view = self(object);
    // The check comes before the journal entry, so a call refused on a closed view is not noted as
    // a reload.
    if (view->closed_) {
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    note(view->name() + ": Reload");
    // The false marks the navigation as not started by the user.
    view->navigate(view->source_, false);
    return S_OK;
  };
  table.ShowPrintUI = [](V* object, COREWEBVIEW2_PRINT_DIALOG_KIND kind) -> HRESULT {
    View* view = self(object);
    if (view->closed_) {
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    note(view->name() + ": ShowPrintUI " + std::to_string(kind));
    return S_OK;
  };
  table.add_DocumentTitleChanged = [](V* object,
                                      ICoreWebView2DocumentTitleChangedEventHandler* handler,
                                      EventRegistrationToken* token) {
    return self(object)->document_title_changed_.add(handler, token);
  };
  table.remove_DocumentTitleChanged = [](V* object, EventRegistrationToken token) {
    return self(object)->document_title_changed_.remove(token);
  };
  table.add_ProcessFailed = [](V* object, ICoreWebView2ProcessFailedEventHandler* handler,
                               EventRegistrationToken* token) {
    return self(object)->process_failed_.add(handler, token);
  };
  table.remove_ProcessFailed = [](V* object, EventRegistrationToken token) {
    return self(object)->process_failed_.remove(token);
  };
  table.add_NotificationReceived = [](V* object,
                                      ICoreWebView2NotificationReceivedEventHandler* handler,
                                      EventRegistrationToken* token) {
    return self(object)->notification_received_.add(handler, token);
  };
  table.remove_NotificationReceived = [](V* object, EventRegistrationToken token) {
    return self(object)->notification_received_.remove(token);
  };
}

// The controller's part of the same scheme: reading and setting the zoom factor, and the event
// that reports its change.
void Controller::implement_daily(ICoreWebView2ControllerVtbl& table) {
  using C = ICoreWebView2Controller;
  table.get_ZoomFactor = [](C* object, double* out) -> HRESULT {
    *out = self(object)->zoom_factor_;
    return S_OK;
  };
  // As the runtime does, the change is told later, and only when there is one.
  table.put_ZoomFactor = [](C* object, double factor) -> HRESULT {
    Controller* controller = self(object);
    // Zero and negative factors are refused before anything is noted or stored, so the old factor
    // stays.
    if (factor <= 0) {
      return E_INVALIDARG;
    }
    char text[32];
    // Two decimals keep journal lines predictable: 1.5 is written as "1.50". The comparison below
    // uses the full value, so a change too small to show here still raises the event.
    snprintf(text, sizeof text, "%.2f", factor);
    note(view_name(controller->view_->id()) + ": ZoomFactor " + text);
    // Setting the current factor again is noted in the journal but raises nothing.
    if (factor != controller->zoom_factor_) {
      controller->zoom_factor_ = factor;
      // The captured `Ref` keeps the controller alive until the posted task has run. The factor is
      // stored before posting, so a handler that asks for it gets the new one.
      post([controller = Ref<Controller>(controller)] {
        controller->zoom_factor_changed_.raise(controller->com(), static_cast<IUnknown*>(nullptr));
      });
    }
    return S_OK;
  };
  table.add_ZoomFactorChanged = [](C* object, ICoreWebView2ZoomFactorChangedEventHandler* handler,
                                   EventRegistrationToken* token) {
    return self(object)->zoom_factor_changed_.add(handler, token);
  };
  table.remove_ZoomFactorChanged = [](C* object, EventRegistrationToken token) {
    return self(object)->zoom_factor_changed_.remove(token);
  };
}

// The title is captured by copy because the caller's string may be gone when the task runs.
// Whether the view is closed is checked then, not at the call.
void View::set_title(const std::wstring& title) {
  post([view = Ref<View>(this), title] {
    if (view->closed_) {
      return;
    }
    // Stored before the event is raised: the event carries no title, so a handler has to read it
    // through `get_DocumentTitle`.
    view->title_ = title;
    note(view->name() + ": DocumentTitleChanged " + utf8(title));
    view->document_title_changed_.raise(view->as_view(), static_cast<IUnknown*>(nullptr));
  });
}

// A browser process that ends takes the view with it: afterwards it does nothing any more.
void View::fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  post([view = Ref<View>(this), kind] {
    if (view->closed_) {
      return;
    }
    // `adopt` takes over the reference a new object starts with. The constructor of `Ref` would
    // add a second one, and the object would never be deleted.
    auto args = Ref<ProcessFailedArgs>::adopt(new ProcessFailedArgs);
    args->kind = kind;
    note(view->name() + ": ProcessFailed " + std::to_string(kind));
    view->process_failed_.raise(view->as_view(), args->com());
    // The view closes only after the handlers have run, so a `Reload` from inside the event is
    // still accepted, while a later one fails with ERROR_INVALID_STATE. Other kinds leave the view
    // open.
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
      view->closed_ = true;
    }
  });
}

void View::show_notification() {
  post([view = Ref<View>(this)] {
    if (view->closed_) {
      return;
    }
    auto args = Ref<NotificationReceivedArgs>::adopt(new NotificationReceivedArgs);
    note(view->name() + ": NotificationReceived");
    view->notification_received_.raise(view->as_view(), args->com());
    // `handled` starts as FALSE and is read once the event has been raised, so a handler must call
    // `put_Handled` before it returns for the journal to say the shell handled it.
    note(view->name() + (args->handled ? ": notification handled by the shell"
                                       : ": notification shown by the runtime"));
  });
}

}  // namespace standin

using standin::played;

void standin_page_sets_title(int view, const wchar_t* title) {
  if (standin::View* page = played(view)) {
    page->set_title(title);
  }
}

// `kind` is the number of a COREWEBVIEW2_PROCESS_FAILED_KIND, passed as an int through the C
// interface and written as that number in the journal.
void standin_process_fails(int view, int kind) {
  if (standin::View* page = played(view)) {
    page->fail_process(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(kind));
  }
}

void standin_page_shows_notification(int view) {
  if (standin::View* page = played(view)) {
    page->show_notification();
  }
}
