// Prints what a program carries besides code: the pixel sizes and bit depths of its icon group
// 32512, one "icon WxH B" line each, then its version strings as "NAME=VALUE" lines, and whether
// its manifest names the Common-Controls 6.0.0.0 dependency.
// Usage: resources_probe.exe PROGRAM.exe
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

#pragma pack(push, 2)
// One entry takes 14 bytes in the resource. The packing of 2 keeps that size; with default
// alignment the struct would grow to 16 bytes, and every entry after the first would be read from
// the wrong place.
struct GroupIconEntry {
  BYTE width;
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD id;
};
// The array is declared with one element but stands for as many entries as count says. Packing
// puts it at offset 6, directly after the three words.
struct GroupIconHeader {
  WORD reserved;
  WORD type;
  WORD count;
  GroupIconEntry entries[1];
};
#pragma pack(pop)

// Returns null and leaves size alone when there is no such resource. The pointer leads into the
// loaded module, so it must not be used after FreeLibrary.
const void* resource(HMODULE module, const wchar_t* type, const wchar_t* name, DWORD* size) {
  // FindResourceW takes the name before the type, the reverse of this function's own order.
  HRSRC found = FindResourceW(module, name, type);
  if (found == nullptr) {
    return nullptr;
  }
  *size = SizeofResource(module, found);
  return LockResource(LoadResource(module, found));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: resources_probe PROGRAM.exe\n");
    return 2;
  }
  // Loaded as a data file, the program is only mapped; none of its code runs.
  HMODULE program = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (program == nullptr) {
    std::fprintf(stderr, "resources_probe: cannot open %s\n", argv[1]);
    return 1;
  }
  DWORD size = 0;
  if (const auto* group = static_cast<const GroupIconHeader*>(resource(
          program, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, MAKEINTRESOURCEW(32512), &size))) {
    for (WORD i = 0; i < group->count; ++i) {
      const GroupIconEntry& entry = group->entries[i];
      // A width or height of 256 does not fit in a byte and is stored as 0.
      std::printf("icon %dx%d %d\n", entry.width == 0 ? 256 : entry.width,
                  entry.height == 0 ? 256 : entry.height, entry.bit_count);
    }
  }
  if (const void* version =
          resource(program, MAKEINTRESOURCEW(16) /* RT_VERSION */, MAKEINTRESOURCEW(1), &size)) {
    std::string copy(static_cast<const char*>(version), size);
    for (const wchar_t* name :
         {L"ProductName", L"FileDescription", L"FileVersion", L"ProductVersion", L"CompanyName",
          L"LegalCopyright", L"Comments"}) {
      wchar_t query[64];
      swprintf(query, 64, L"\\StringFileInfo\\040704B0\\%ls", name);
      void* value = nullptr;
      UINT length = 0;
      // The value found points into copy, which must outlive the printing. A name the program does
      // not carry is skipped.
      if (VerQueryValueW(copy.data(), query, &value, &length) && length > 0) {
        std::printf("%ls=%ls\n", name, static_cast<const wchar_t*>(value));
      }
    }
  }
  if (const void* manifest =
          resource(program, MAKEINTRESOURCEW(24) /* RT_MANIFEST */, MAKEINTRESOURCEW(1), &size)) {
    const std::string text(static_cast<const char*>(manifest), size);
    if (text.find("Microsoft.Windows.Common-Controls") != std::string::npos &&
        text.find("version=\"6.0.0.0\"") != std::string::npos) {
      std::printf("manifest Common-Controls 6.0.0.0\n");
    }
  }
  FreeLibrary(program);
  // Missing resources are no failure: they only leave lines out. Status 1 means the program could
  // not be opened, 2 a wrong call.
  return 0;
}
