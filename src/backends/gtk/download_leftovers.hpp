#pragma once

namespace verdanta::shell::gtk {

// Removes what downloads of earlier runs, ended before their files were complete, left in the
// user's download folder and in the home folder, where downloads go without one.
void remove_download_leftovers();

}  // namespace verdanta::shell::gtk
