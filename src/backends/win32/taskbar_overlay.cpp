/*
 * Draws an unread count into a small icon with GDI and sets it on a window's taskbar button. show
 * ties the two together: draw_unread_icon gives null for a count of zero or less, and handing that
 * null on removes the overlay. COM must be initialised on the thread that calls connect.
 */
#include "backends/win32/taskbar_overlay.hpp"

#include <algorithm>

#include "platform/windows/wide_text.hpp"

namespace verdanta::shell::win32 {
namespace {

// 99 stays "99" and 100 becomes "99+", so the text drawn has at most three characters.
std::wstring count_text(std::int64_t count) {
  return count > 99 ? L"99+" : std::to_wstring(count);
}

}  // namespace

std::string unread_description(std::int64_t count) {
  return std::to_string(count) + " ungelesen";
}

HICON draw_unread_icon(std::int64_t count) {
  if (count <= 0) {
    return nullptr;
  }
  const int size = std::max(GetSystemMetrics(SM_CXSMICON), 16);
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = size;
  header.bV5Height = -size;  // top down
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr) {
    return nullptr;
  }
  HDC canvas = CreateCompatibleDC(nullptr);
  HGDIOBJ before = SelectObject(canvas, color);
  // A red disc with the count in white; GDI leaves alpha alone, so it is set from the colours.
  HBRUSH red = CreateSolidBrush(RGB(0xC4, 0x2B, 0x1C));
  HGDIOBJ brush_before = SelectObject(canvas, red);
  HGDIOBJ pen_before = SelectObject(canvas, GetStockObject(NULL_PEN));
  // Without a pen the shape comes out a pixel short at the right and bottom, which the extra one
  // makes up.
  Ellipse(canvas, 0, 0, size + 1, size + 1);
  const std::wstring text = count_text(count);
  // A negative height sets the height of the characters, not of the cell. At size 16, "42" gets 16
  // * 7 / 10 = 11 and "99+" gets 8, to fit the disc.
  HFONT font = CreateFontW(-(text.size() > 2 ? size * 5 / 10 : size * 7 / 10), 0, 0, 0, FW_BOLD, 0,
                           0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, L"Segoe UI");
  HGDIOBJ font_before = SelectObject(canvas, font);
  SetBkMode(canvas, TRANSPARENT);
  SetTextColor(canvas, RGB(0xFF, 0xFF, 0xFF));
  RECT area{0, 0, size, size};
  DrawTextW(canvas, text.c_str(), static_cast<int>(text.size()), &area,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // GDI may still hold drawing calls back; they must reach the bitmap before its memory is read.
  GdiFlush();
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int at = 0; at < size * size; ++at) {
    // Untouched pixels are 0 and stay transparent, while the disc's 0x00C42B1C becomes the opaque
    // 0xFFC42B1C.
    if ((pixels[at] & 0x00FFFFFF) != 0) {
      pixels[at] |= 0xFF000000;
    }
  }
  SelectObject(canvas, font_before);
  SelectObject(canvas, pen_before);
  SelectObject(canvas, brush_before);
  // The bitmap has to leave the canvas before it is made into an icon and deleted.
  SelectObject(canvas, before);
  DeleteObject(font);
  DeleteObject(red);
  DeleteDC(canvas);
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  // The icon has its own copies of both bitmaps.
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

std::unique_ptr<TaskbarOverlay> TaskbarOverlay::connect() {
  ComReference<ITaskbarList3> taskbar;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                              reinterpret_cast<void**>(taskbar.put()))) ||
      FAILED(taskbar->HrInit())) {
    return nullptr;
  }
  return std::make_unique<TaskbarOverlay>(taskbar.get());
}

TaskbarOverlay::TaskbarOverlay(ITaskbarList3* taskbar) {
  // Writing through put() takes no reference, so this adds the one that taskbar_ gives back;
  // connect's own goes when it returns.
  taskbar->AddRef();
  *taskbar_.put() = taskbar;
}

void TaskbarOverlay::show(HWND window, std::int64_t count) {
  HICON icon = draw_unread_icon(count);
  // The taskbar keeps its own copy of the icon.
  taskbar_->SetOverlayIcon(
      window, icon,
      icon != nullptr ? platform::wide_from_utf8(unread_description(count)).c_str() : nullptr);
  if (icon != nullptr) {
    DestroyIcon(icon);
  }
}

}  // namespace verdanta::shell::win32
