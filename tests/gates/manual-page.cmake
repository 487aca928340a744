# Checks a manual page: its footer names the project's version, and mandoc
# lints it clean, style messages included:
#   cmake -DBUILD=<build-under-test.cmake> -DMANDOC=<mandoc> -DPAGE=<page> -DVERSION=<project version> -P manual-page.cmake
# The footer must be the one line ".Os prof-freq <VERSION>", so that a release
# cannot ship a page naming another version. Messages about the manual database
# of the machine that runs the check rather than the page (a cross-reference to
# a page that is not installed there, a stale mandoc.db) are dropped; anything
# else fails.
set(CHECK gates.manual-page)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
if(NOT DEFINED MANDOC OR NOT DEFINED PAGE OR NOT DEFINED VERSION OR VERSION STREQUAL "")
  message(FATAL_ERROR "manual-page: usage: cmake -DBUILD=<build-under-test.cmake> "
                      "-DMANDOC=<mandoc> -DPAGE=<page> -DVERSION=<version> -P manual-page.cmake")
endif()

# Every .Os request, however spaced after the control character.
set(want ".Os prof-freq ${VERSION}")
file(STRINGS "${PAGE}" footers REGEX "^\\.[ \t]*Os([ \t]|$)")
list(LENGTH footers count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "manual-page: ${PAGE} has ${count} .Os lines; it needs exactly one, \"${want}\", "
                      "naming the project's version (CMakeLists.txt, project())")
endif()
if(NOT footers STREQUAL want)
  message(FATAL_ERROR "manual-page: ${PAGE}: the footer line is \"${footers}\"; it must be exactly \"${want}\", "
                      "the project's version (CMakeLists.txt, project())")
endif()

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
message(STATUS "manual-page: ${PAGE} names prof-freq ${VERSION} and lints clean")
