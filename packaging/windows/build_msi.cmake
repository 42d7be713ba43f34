# Builds the Windows Installer package from the folder of the zip: wixl makes it from
# verdanta.wxs, then msibuild adds what wixl cannot express (msi_tables.sql) and the package's
# language. Run with cmake -P and:
#   WIXL, MSIBUILD  the two tools
#   FOLDER          the folder whose files the package carries (the zip's folder)
#   OUTPUT          the package to write
#   VERSION PROGRAM_NAME MANUFACTURER APPLICATION_ID UPGRADE_CODE ICON
set(here ${CMAKE_CURRENT_LIST_DIR})
set(building ${OUTPUT}.part)
file(REMOVE ${building} ${OUTPUT})

# wixl takes source files only by paths relative to the folder it runs in.
file(RELATIVE_PATH icon ${FOLDER} ${ICON})
execute_process(
  COMMAND ${WIXL} --arch x64 --output ${building} -D Version=${VERSION}
          -D ProgramName=${PROGRAM_NAME} -D Manufacturer=${MANUFACTURER}
          -D UpgradeCode=${UPGRADE_CODE} -D IconFile=${icon} ${here}/verdanta.wxs
  WORKING_DIRECTORY ${FOLDER}
  RESULT_VARIABLE status ERROR_VARIABLE messages)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wixl failed:\n${messages}")
endif()

file(STRINGS ${here}/msi_tables.sql statements REGEX "^[^-]")
foreach(statement IN LISTS statements)
  string(CONFIGURE "${statement}" statement @ONLY)
  execute_process(COMMAND ${MSIBUILD} ${building} -q "${statement}"
                  RESULT_VARIABLE status ERROR_VARIABLE messages)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "msibuild failed on: ${statement}\n${messages}")
  endif()
endforeach()

# wixl writes the language of the tables but not of the summary information.
execute_process(COMMAND ${MSIBUILD} ${building} -s ${PROGRAM_NAME} ${MANUFACTURER} "x64;1031"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msibuild could not write the summary information")
endif()
file(RENAME ${building} ${OUTPUT})
