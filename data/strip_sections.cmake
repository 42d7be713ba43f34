# Run by CPack on the package's staging folder (CPACK_PRE_BUILD_SCRIPTS), after the plain strip:
# removes the sections that Debian's own packages go without as well (dh_strip), the compilers'
# .comment and the .note section.
file(GLOB programs ${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_VERDANTA_STRIP} --remove-section=.comment --remove-section=.note
                          ${program}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not strip ${program}")
  endif()
endforeach()
