/*
 * Feeds two signals into one on_news_ callback: a window subclass that sees the machine resume,
 * and a COM event sink for changes in connectivity. The constructor installs both and the
 * destructor removes both, so neither calls into an object that has gone. If the network part
 * cannot be set up, network_ stays null and the resume signal works alone.
 */
#include "backends/win32/power_signals.hpp"

// After windows.h, which they need.
#include <commctrl.h>
#include <netlistmgr.h>
#include <ocidl.h>

#include <atomic>

#include "backends/win32/com_callback.hpp"

namespace verdanta::shell::win32 {

// The network list manager's events; each change to a connected state is news. Its events come
// on the UI thread, whose apartment it was advised in.
class PowerSignals::NetworkEvents final : public INetworkListManagerEvents {
 public:
  static std::unique_ptr<NetworkEvents> listen(PowerSignals& owner) {
    ComReference<IConnectionPointContainer> container;
    if (FAILED(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL,
                                IID_IConnectionPointContainer,
                                reinterpret_cast<void**>(container.put())))) {
      return nullptr;
    }
    auto events = std::unique_ptr<NetworkEvents>(new NetworkEvents(owner));
    if (FAILED(
            container->FindConnectionPoint(IID_INetworkListManagerEvents, events->point_.put())) ||
        FAILED(events->point_->Advise(events.get(), &events->cookie_))) {
      return nullptr;
    }
    return events;
  }
  ~NetworkEvents() {
    // If listen gave up before Advise succeeded, the cookie is still 0 and there is nothing to
    // unadvise.
    if (point_ && cookie_ != 0) {
      point_->Unadvise(cookie_);
    }
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_INetworkListManagerEvents)) {
      *out = static_cast<INetworkListManagerEvents*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Owned by its PowerSignals, which unadvises it before it goes.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // Reaching zero deletes nothing here; the unique_ptr does that.
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  HRESULT STDMETHODCALLTYPE ConnectivityChanged(NLM_CONNECTIVITY connectivity) override {
    // Leaves out the disconnected value, which is 0, and the two NOTRAFFIC bits, so a network that
    // carries nothing is no news.
    constexpr int kConnected = NLM_CONNECTIVITY_IPV4_SUBNET | NLM_CONNECTIVITY_IPV4_LOCALNETWORK |
                               NLM_CONNECTIVITY_IPV4_INTERNET | NLM_CONNECTIVITY_IPV6_SUBNET |
                               NLM_CONNECTIVITY_IPV6_LOCALNETWORK | NLM_CONNECTIVITY_IPV6_INTERNET;
    if ((connectivity & kConnected) != 0) {
      owner_.on_news_();
    }
    return S_OK;
  }

 private:
  explicit NetworkEvents(PowerSignals& owner) : owner_(owner) {}

  PowerSignals& owner_;
  ComReference<IConnectionPoint> point_;
  DWORD cookie_ = 0;
  std::atomic<ULONG> references_ = 1;
};

PowerSignals::PowerSignals(HWND window, std::function<void()> on_news)
    : window_(window), on_news_(std::move(on_news)) {
  // `this` is both the subclass id, which RemoveWindowSubclass must be given again, and the data
  // from which watch finds its object.
  SetWindowSubclass(window_, &PowerSignals::watch, reinterpret_cast<UINT_PTR>(this),
                    reinterpret_cast<DWORD_PTR>(this));
  network_ = NetworkEvents::listen(*this);
}

PowerSignals::~PowerSignals() {
  // Unadvises while on_news_ still exists, since the sink calls it through owner_.
  network_.reset();
  RemoveWindowSubclass(window_, &PowerSignals::watch, reinterpret_cast<UINT_PTR>(this));
}

LRESULT CALLBACK PowerSignals::watch(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                     UINT_PTR, DWORD_PTR data) {
  if (message == WM_POWERBROADCAST && wparam == PBT_APMRESUMEAUTOMATIC) {
    reinterpret_cast<PowerSignals*>(data)->on_news_();
  }
  // The message goes on down the chain even after it was news, for other subclasses and the window
  // itself.
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace verdanta::shell::win32
