# Runs a page that must fail: pagehost must exit non-zero and print the text of the page's
# first line, "<!-- expect: TEXT -->", on standard error ("exit N": exit with status N).
#   cmake -DPAGEHOST=... -DPAGE=... -P ExpectFailure.cmake
file(STRINGS "${PAGE}" first LIMIT_COUNT 1)
if(NOT first MATCHES "^<!-- expect: (.*) -->$")
  message(FATAL_ERROR "${PAGE}: the first line must be <!-- expect: TEXT -->")
endif()
set(expected "${CMAKE_MATCH_1}")
execute_process(COMMAND "${PAGEHOST}" --timeout 60 "${PAGE}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("exit ${rc}\n${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "pagehost succeeded where the page must fail")
endif()
if(expected MATCHES "^exit ([0-9]+)$")
  if(NOT rc EQUAL CMAKE_MATCH_1)
    message(FATAL_ERROR "pagehost exited ${rc}, not ${CMAKE_MATCH_1}")
  endif()
else()
  string(FIND "${err}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the error does not say: ${expected}")
  endif()
endif()
