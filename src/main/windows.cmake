# The Windows program: the same entry, diagnostics and start-up; the client runs on the Win32 shell.
add_library(verdanta_start_up STATIC app_loading.cpp bridge_calls.cpp command_line.cpp diagnostics.cpp
                                     embedded_assets.cpp program_shell_win32.cpp start_up.cpp
                                     start_up_trace.cpp)
target_link_libraries(verdanta_start_up
  PUBLIC verdanta_app_state verdanta_commands verdanta_check
  PRIVATE verdanta_backend_win32 verdanta_pages verdanta_window_rules verdanta_platform verdanta_profiles
          nlohmann_json::nlohmann_json shell32)
verdanta_warnings(verdanta_start_up)

# A GUI program without a console, with its manifest and version block, which take the names and
# the version from the top-level CMakeLists.txt.
set(win32_resources ${PROJECT_SOURCE_DIR}/src/backends/win32)
set(win32_generated ${PROJECT_BINARY_DIR}/generated/win32)
configure_file(${win32_resources}/verdanta.exe.manifest.in ${win32_generated}/verdanta.exe.manifest
               @ONLY)
configure_file(${win32_resources}/verdanta.rc.in ${win32_generated}/verdanta.rc @ONLY)
add_executable(verdanta WIN32 main.cpp ${win32_generated}/verdanta.rc)
set_source_files_properties(${win32_generated}/verdanta.rc PROPERTIES
  OBJECT_DEPENDS "${win32_resources}/verdanta.ico;${win32_generated}/verdanta.exe.manifest")
target_link_libraries(verdanta PRIVATE verdanta_start_up verdanta_profiles verdanta_platform)
verdanta_warnings(verdanta)
