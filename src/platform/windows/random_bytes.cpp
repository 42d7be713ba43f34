#include "platform/random_bytes.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <cstdio>
#include <cstdlib>

namespace verdanta::platform {

namespace {

using ProcessPrngFunction = BOOL(WINAPI*)(PBYTE data, SIZE_T length);

// ProcessPrng has no import library and no header; systems before Windows 10 lack it.
ProcessPrngFunction process_prng() {
  static const ProcessPrngFunction function = [] {
    HMODULE module = LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module == nullptr ? nullptr
                             : reinterpret_cast<ProcessPrngFunction>(
                                   reinterpret_cast<void*>(GetProcAddress(module, "ProcessPrng")));
  }();
  return function;
}

}  // namespace

void fill_random(std::span<unsigned char> bytes) {
  if (bytes.empty()) {
    return;
  }
  if (const ProcessPrngFunction prng = process_prng()) {
    prng(bytes.data(), bytes.size());  // documented never to fail
    return;
  }
  const NTSTATUS status = BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (!BCRYPT_SUCCESS(status)) {
    // Ids made from anything weaker would be guessable, so there is no fallback.
    std::fprintf(stderr, "BCryptGenRandom: 0x%08lx\n", static_cast<unsigned long>(status));
    std::abort();
  }
}

}  // namespace verdanta::platform
