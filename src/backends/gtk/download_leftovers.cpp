/*
 * Clears leftovers from the user's download folder, when the desktop names one, and then from the
 * home folder, both against one time taken beforehand.
 */
#include "backends/gtk/download_leftovers.hpp"

#include <glib.h>

#include <chrono>

#include "platform/linux/download_leftovers.hpp"

namespace verdanta::shell::gtk {

void remove_download_leftovers() {
  const auto now = std::chrono::system_clock::now();
  if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    platform::remove_download_leftovers(downloads, now);
  }
  platform::remove_download_leftovers(g_get_home_dir(), now);
}

}  // namespace verdanta::shell::gtk
