# Build step: turns the page files into C++ byte arrays and writes the content policy, whose
# script-src lists the SHA-256 digest of each script's exact bytes.
# Inputs: SOURCE_DIR (this folder), OUTPUT (the .cpp to write), CSP_FILE (the policy as text).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/page_files.cmake)

# file(SHA256) yields hex; the policy wants base64.
function(hex_to_base64 hex out_var)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" hex_length)
  set(result "")
  set(position 0)
  while(position LESS hex_length)
    math(EXPR remaining "${hex_length} - ${position}")
    set(take 6)
    if(remaining LESS 6)
      set(take ${remaining})
    endif()
    string(SUBSTRING "${hex}" ${position} ${take} chunk)
    # Left-align the 1 to 3 bytes in a 24-bit group, then emit one character per 6 bits.
    math(EXPR group "0x${chunk} << ((6 - ${take}) * 4)")
    math(EXPR characters "${take} / 2 + 1")
    foreach(i RANGE 1 ${characters})
      math(EXPR index "(${group} >> (24 - 6 * ${i})) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 character)
      string(APPEND result "${character}")
    endforeach()
    if(take EQUAL 4)
      string(APPEND result "=")
    elseif(take EQUAL 2)
      string(APPEND result "==")
    endif()
    math(EXPR position "${position} + 6")
  endwhile()
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()

function(content_type_of file out_var)
  get_filename_component(extension "${file}" LAST_EXT)
  if(extension STREQUAL ".html")
    set(type "text/html; charset=utf-8")
  elseif(extension STREQUAL ".js")
    set(type "text/javascript; charset=utf-8")
  elseif(extension STREQUAL ".css")
    set(type "text/css; charset=utf-8")
  elseif(extension STREQUAL ".png")
    set(type "image/png")
  else()
    message(FATAL_ERROR "No content type for ${file}")
  endif()
  set(${out_var} "${type}" PARENT_SCOPE)
endfunction()

set(script_sources "'self'")
foreach(script IN LISTS verdanta_page_scripts)
  file(SHA256 "${SOURCE_DIR}/${script}" digest)
  hex_to_base64("${digest}" digest_base64)
  string(APPEND script_sources " 'sha256-${digest_base64}'")
endforeach()
# The bridge relays calls through the script world, not the network, so pages connect nowhere.
# No page may frame ours, and ours embed no plug-ins, move no base address and submit no forms.
set(policy
    "default-src 'self'; script-src ${script_sources}; style-src 'self'; connect-src 'none'; frame-ancestors 'none'; object-src 'none'; base-uri 'none'; form-action 'none'")

set(arrays "")
set(entries "")
set(number 0)
foreach(file IN LISTS verdanta_page_files)
  file(READ "${SOURCE_DIR}/${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  content_type_of("${file}" type)
  string(APPEND arrays "constexpr char file_${number}[] = {${bytes}};\n")
  string(APPEND entries
         "    Asset{\"/${file}\", \"${type}\", std::string_view(file_${number}, sizeof file_${number})},\n")
  math(EXPR number "${number} + 1")
endforeach()

file(WRITE "${OUTPUT}" "// Generated from the page files by pages/embed_pages.cmake.
#include \"pages/embedded_pages_table.hpp\"

namespace verdanta::pages::table {
namespace {
${arrays}}  // namespace

const std::array<Asset, ${number}> assets = {
${entries}};

const std::string_view content_security_policy = \"${policy}\";

}  // namespace verdanta::pages::table
")
file(WRITE "${CSP_FILE}" "${policy}")
