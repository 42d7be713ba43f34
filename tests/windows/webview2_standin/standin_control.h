#pragma once

// How a test drives the stand-in WebView2 runtime (the test-only WebView2Loader.dll of this
// folder) and reads what the shell did with it. The test and the shell share the one loaded DLL;
// every call comes from the UI thread. What the page does is raised later, from the message loop,
// as a runtime raises it: a test pumps messages until the journal shows the result. A program run
// without a test inside (verdanta.exe) is read through the journal file that the environment
// variable WEBVIEW2_STANDIN_JOURNAL names.
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Forgets the journal, the chosen outcomes, redirects and faults; views made stay.
void standin_reset(void);
// The runtime version the loader reports; null: no runtime is installed.
void standin_set_runtime_version(const wchar_t* version);
// Environments (controllers) made from now on complete with `result`; S_OK makes them again.
void standin_fail_environment(HRESULT result);
void standin_fail_controller(HRESULT result);
// While `hold` is TRUE, controllers asked for are not completed; FALSE completes the held ones
// (later, from the message loop) and every one after.
void standin_hold_controllers(BOOL hold);
// Whether a navigation cancelled in NavigationStarting still ends with NavigationCompleted
// (IsSuccess FALSE, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED); by default nothing follows.
void standin_complete_cancelled_navigations(BOOL complete);
// How a top-level load of exactly `uri` ends; by default a load succeeds with HTTP 200.
void standin_set_load_outcome(const wchar_t* uri, BOOL success, int web_error_status,
                              int http_status);
// The server answers `from` with a redirect to `to`.
void standin_set_redirect(const wchar_t* from, const wchar_t* to);
// The newest ICoreWebView2_N that views answer to QueryInterface (24 by default): a runtime
// installed long ago lacks the later versions.
void standin_set_interface_version(int version);
// While `hold` is TRUE, scripts added for new documents are not added yet (documents created
// meanwhile lack them); FALSE adds the held ones (later, from the message loop).
void standin_hold_scripts(BOOL hold);

// The page of view `view` (views count from 0 in the order made) navigates, opens a window,
// posts a message (a string, or with as_string FALSE a JSON value) from a document at
// `source`, requests a resource, asks for a permission (COREWEBVIEW2_PERMISSION_KIND), starts
// a download, or calls window.close().
void standin_page_navigates(int view, const wchar_t* uri, BOOL user_initiated);
void standin_page_opens_window(int view, const wchar_t* uri, BOOL user_initiated);
void standin_page_posts_message(int view, const wchar_t* source, const wchar_t* message,
                                BOOL as_string);
void standin_page_requests_resource(int view, const wchar_t* uri, int resource_context);
void standin_page_requests_permission(int view, const wchar_t* uri, int permission_kind,
                                      BOOL user_initiated);
void standin_page_starts_download(int view, const wchar_t* uri, const wchar_t* suggested_path);
void standin_page_closes_window(int view);
// A frame of the page, showing a document of `frame_origin`, navigates to `uri`; a scheme the
// system opens then raises LaunchingExternalUriScheme with the frame's origin as initiator.
void standin_page_frame_navigates(int view, const wchar_t* frame_origin, const wchar_t* uri,
                                  BOOL user_initiated);
// A document of `initiating_origin` asks the system to open `uri` (mailto:, tel:, ...).
void standin_page_launches_scheme(int view, const wchar_t* uri, const wchar_t* initiating_origin,
                                  BOOL user_initiated);
// The server of `uri` answers 401 with the WWW-Authenticate `challenge`.
void standin_page_asks_basic_authentication(int view, const wchar_t* uri, const wchar_t* challenge);
// The server at `host`:`port` asks for a client certificate; `trusted` names the certificates
// of the user's store that its authorities trust, one a line (empty: none).
void standin_page_asks_client_certificate(int view, const wchar_t* host, int port,
                                          const wchar_t* trusted);
// Whether the shell's code now runs inside an event handler the stand-in called.
BOOL standin_raising_event(void);
// The page of view `view` sets its title, or shows a notification; a process behind the view
// fails with COREWEBVIEW2_PROCESS_FAILED_KIND `kind` (after the browser process, the view does
// nothing any more).
void standin_page_sets_title(int view, const wchar_t* title);
void standin_page_shows_notification(int view);
void standin_process_fails(int view, int kind);

// The views made so far, gone ones included.
int standin_view_count(void);
// The window a view was made in; null for an unknown or gone view.
HWND standin_view_parent(int view);
// Handlers added to view `view` and not removed, gone views included.
int standin_live_handlers(int view);
// Copies UTF-8 text with its terminating NUL into `out` (as much as `size` holds) and returns
// the size it needs: the address a view shows, the names of its live handlers (one a line), or
// the journal of everything seen, one event a line, such as "view 0: Navigate https://…".
int standin_view_source(int view, char* out, int size);
int standin_live_handler_names(int view, char* out, int size);
int standin_journal(char* out, int size);
void standin_clear_journal(void);

#ifdef __cplusplus
}
#endif
