# Runs PROGRAM (named NAME) with --help, --version and an option it does not know, each alone, as a
# user would: the first two print the usage or the version and end with 0, the last names the
# option, prints the usage and ends with 2. None may start the program's real work.
function(check_run argument status expected)
  execute_process(COMMAND ${PROGRAM} ${argument} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output
    TIMEOUT 20)
  if(NOT result STREQUAL status)
    message(SEND_ERROR "${NAME} ${argument}: exit status ${result}, not ${status}; it printed:\n${output}")
  endif()
  foreach(text IN LISTS expected)
    string(FIND "${output}" "${text}" found)
    if(found EQUAL -1)
      message(SEND_ERROR "${NAME} ${argument}: no \"${text}\" in what it printed:\n${output}")
    endif()
  endforeach()
endfunction()

check_run(--help 0 "usage: ${NAME}")
check_run(--version 0 "${NAME} ")
check_run(--no-such-option 2 "unknown option --no-such-option;usage: ${NAME}")
