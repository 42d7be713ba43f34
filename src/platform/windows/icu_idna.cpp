// The four IDNA functions of the URL parser, taken from the ICU that Windows ships as icu.dll
// (Windows 10 version 1903 and later). It is bound at first use rather than imported, so that
// the program still starts without it; then every call fails the way ICU fails without its data,
// and only host names that need IDNA processing are refused.
#include <unicode/uidna.h>
#include <windows.h>

namespace {

struct IcuIdna {
  decltype(&uidna_openUTS46) open = nullptr;
  decltype(&uidna_close) close = nullptr;
  decltype(&uidna_nameToASCII_UTF8) name_to_ascii = nullptr;
  decltype(&uidna_labelToUnicodeUTF8) label_to_unicode = nullptr;
};

template <class Function>
void bind(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const IcuIdna& system_icu() {
  static const IcuIdna functions = [] {
    IcuIdna found;
    HMODULE module = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
      return found;
    }
    bind(module, "uidna_openUTS46", found.open);
    bind(module, "uidna_close", found.close);
    bind(module, "uidna_nameToASCII_UTF8", found.name_to_ascii);
    bind(module, "uidna_labelToUnicodeUTF8", found.label_to_unicode);
    if (!found.close || !found.name_to_ascii || !found.label_to_unicode) {
      found.open = nullptr;
    }
    return found;
  }();
  return functions;
}

}  // namespace

// Only an object that uidna_openUTS46 made reaches the other three, so they are bound then.
extern "C" {

UIDNA* uidna_openUTS46(uint32_t options, UErrorCode* status) {
  if (system_icu().open == nullptr) {
    *status = U_MISSING_RESOURCE_ERROR;
    return nullptr;
  }
  return system_icu().open(options, status);
}

void uidna_close(UIDNA* idna) {
  if (idna != nullptr) {
    system_icu().close(idna);
  }
}

int32_t uidna_nameToASCII_UTF8(const UIDNA* idna, const char* name, int32_t length, char* dest,
                               int32_t capacity, UIDNAInfo* info, UErrorCode* status) {
  return system_icu().name_to_ascii(idna, name, length, dest, capacity, info, status);
}

int32_t uidna_labelToUnicodeUTF8(const UIDNA* idna, const char* label, int32_t length, char* dest,
                                 int32_t capacity, UIDNAInfo* info, UErrorCode* status) {
  return system_icu().label_to_unicode(idna, label, length, dest, capacity, info, status);
}

}  // extern "C"
