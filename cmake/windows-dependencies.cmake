# What the Windows build takes from the Debian host besides the cross compiler. Header-only and C
# headers are reached through a folder of links of their own, so that no Linux system header can
# slip into the Windows build.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(folder nlohmann unicode)
  file(CREATE_LINK /usr/include/${folder} ${host_headers}/${folder} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${host_headers})

# ICU's C interface, served by the icu.dll that Windows ships (src/platform/windows/icu_idna.cpp
# binds it at run time); the names are the unversioned ones that icu.dll exports.
add_library(verdanta_icu_headers INTERFACE)
target_include_directories(verdanta_icu_headers SYSTEM INTERFACE ${host_headers})
target_compile_definitions(verdanta_icu_headers INTERFACE U_DISABLE_RENAMING=1
                                                          U_STATIC_IMPLEMENTATION=1)
foreach(component uc i18n)
  add_library(ICU::${component} INTERFACE IMPORTED)
  set_target_properties(ICU::${component} PROPERTIES
    INTERFACE_LINK_LIBRARIES "verdanta_icu_headers;verdanta_icu_idna")
endforeach()

# GoogleTest cross-built from Debian's sources.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()

# The wide (UTF-16) forms of the system's functions and macros throughout.
add_compile_definitions(UNICODE _UNICODE)

# A GUI program that runs alone: the C and C++ runtimes are linked in, so only system DLLs and
# the WebView2 loader lie beside it.
add_link_options(-static -static-libgcc -static-libstdc++)
