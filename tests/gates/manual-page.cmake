# Lints a manual page with mandoc, style messages included:
#   cmake -DMANDOC=<mandoc> -DPAGE=<page> -P manual-page.cmake
# Messages about this machine's manual database rather than the page (a
# cross-reference to a page that is not installed here, a stale mandoc.db)
# are dropped; anything else fails.
execute_process(
  COMMAND "${MANDOC}" -Tlint -Wstyle "${PAGE}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
string(REPLACE "\n" ";" lines "${out}")
set(faults)
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "referenced manual not found" OR line MATCHES "mandoc\\.db")
    continue()
  endif()
  list(APPEND faults "${line}")
endforeach()
# mandoc exits 2 for warnings, 3 and up for errors and worse.
if(faults OR status GREATER 2)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "manual-page: ${PAGE} (mandoc exit ${status}):\n${text}")
endif()
message(STATUS "manual-page: ${PAGE} lints clean")
