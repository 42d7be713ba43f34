# Makes the Debian package of a build folder afresh in PACKAGE_FOLDER.
file(REMOVE_RECURSE ${PACKAGE_FOLDER})
execute_process(COMMAND ${CPACK} -G DEB --config ${CPACK_CONFIG} -B ${PACKAGE_FOLDER}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed")
endif()
file(GLOB packages ${PACKAGE_FOLDER}/verdanta_*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${PACKAGE_FOLDER}, found: ${packages}")
endif()
