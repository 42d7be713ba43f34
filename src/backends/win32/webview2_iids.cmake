# Writes the interface ids that WebView2.h declares but no library of this compiler defines:
# every MIDL_INTERFACE("uuid") Name of the header becomes IID_Name.
# Usage: cmake -DHEADER=WebView2.h -DOUTPUT=webview2_iids.cpp -P webview2_iids.cmake
file(READ ${HEADER} text)
string(REGEX MATCHALL "MIDL_INTERFACE\\(\"[0-9a-fA-F-]+\"\\)[ \t\r\n]+[A-Za-z0-9_]+" interfaces
       "${text}")
set(out "// Made by webview2_iids.cmake from ${HEADER}.\n#include <windows.h>\n\n")
foreach(entry IN LISTS interfaces)
  string(REGEX REPLACE ".*\"([0-9a-fA-F-]+)\".*" "\\1" uuid "${entry}")
  string(REGEX REPLACE ".*[ \t\r\n]([A-Za-z0-9_]+)$" "\\1" name "${entry}")
  string(REPLACE "-" "" hex "${uuid}")
  string(SUBSTRING "${hex}" 0 8 data1)
  string(SUBSTRING "${hex}" 8 4 data2)
  string(SUBSTRING "${hex}" 12 4 data3)
  set(bytes "")
  foreach(at RANGE 16 30 2)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    list(APPEND bytes "0x${byte}")
  endforeach()
  list(JOIN bytes ", " bytes)
  string(APPEND out "extern \"C\" const IID IID_${name} = "
                    "{0x${data1}, 0x${data2}, 0x${data3}, {${bytes}}};\n")
endforeach()
file(WRITE ${OUTPUT}.new "${out}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
