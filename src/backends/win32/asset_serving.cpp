#include "backends/win32/view_parts.hpp"

// After windows.h, which it needs.
#include <shlwapi.h>

#include "backends/win32/com_callback.hpp"
#include "base/asset_origin.hpp"
#include "platform/windows/wide_text.hpp"

namespace verdanta::shell::win32 {
namespace {

using ResourceRequested = ComCallback<ICoreWebView2WebResourceRequestedEventHandler,
                                      IID_ICoreWebView2WebResourceRequestedEventHandler,
                                      ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>;

}  // namespace

Result<void> serve_assets(ICoreWebView2Environment* environment, ICoreWebView2* view,
                          const ViewRules& rules, const ViewServices& services,
                          EventTokens& tokens) {
  const std::wstring filter = platform::wide_from_utf8(std::string(kAssetOrigin) + "/*");
  if (auto added = checked(view->AddWebResourceRequestedFilter(
          filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL));
      !added) {
    return added;
  }
  ComReference<ResourceRequested> requested(ResourceRequested::make(
      [environment = keep(environment), paths = rules.asset_paths, &services](
          ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
        ComReference<ICoreWebView2WebResourceRequest> request;
        if (HRESULT got = args->get_Request(request.put()); FAILED(got)) {
          return got;
        }
        wchar_t* uri = nullptr;
        const auto address = take_string(request->get_Uri(&uri), uri);
        const AssetResponse answer = asset_response(address.value_or(""), services.find_asset,
                                                    paths, services.content_security_policy);
        ComReference<IStream> body(
            SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()),
                              static_cast<UINT>(answer.body.size())));
        ComReference<ICoreWebView2WebResourceResponse> response;
        if (HRESULT made = environment->CreateWebResourceResponse(
                body.get(), answer.status, platform::wide_from_utf8(answer.reason).c_str(),
                platform::wide_from_utf8(answer.headers).c_str(), response.put());
            FAILED(made)) {
          return made;
        }
        return args->put_Response(response.get());
      }));
  return tokens.add(view, &ICoreWebView2::add_WebResourceRequested,
                    &ICoreWebView2::remove_WebResourceRequested, requested.get());
}

}  // namespace verdanta::shell::win32
