# Checks the manual pages as the build configured them (PAGES, a directory)
# and the version they name, project()'s:
#   cmake -DBUILD=<build-under-test.cmake> -DMANDOC=<mandoc> -DPAGES=<dir> -P manual-page.cmake
# - debian/changelog's newest entry is of that version;
# - each page's footer is the one line ".Os prof-freq <version>";
# - mandoc lints each clean, style messages included. Messages about the
#   manual database of the machine that runs the check rather than the page
#   (a cross-reference to a page not installed there, a stale mandoc.db) are
#   dropped; anything else fails.
set(CHECK gates.manual-pages)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")

file(STRINGS "${PROF_FREQ_SOURCE_DIR}/debian/changelog" entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^prof-freq \\(([^)]+)\\)" OR NOT CMAKE_MATCH_1 STREQUAL PROF_FREQ_VERSION)
  message(FATAL_ERROR "${CHECK}: debian/changelog's newest entry, \"${entry}\", is not of the project's version, "
                      "${PROF_FREQ_VERSION} (CMakeLists.txt, project())")
endif()

file(GLOB pages "${PAGES}/*.[0-9]")
if(NOT pages)
  message(FATAL_ERROR "${CHECK}: no manual page in ${PAGES}")
endif()
set(want ".Os prof-freq ${PROF_FREQ_VERSION}")
foreach(page IN LISTS pages)
  # Every .Os request, however spaced after the control character.
  file(STRINGS "${page}" footers REGEX "^\\.[ \t]*Os([ \t]|$)")
  if(NOT footers STREQUAL want)
    message(FATAL_ERROR "${CHECK}: ${page}: the footer lines are \"${footers}\", not the one line \"${want}\" "
                        "(write .Os prof-freq @PROJECT_VERSION@ in the page's source)")
  endif()
  execute_process(
    COMMAND "${MANDOC}" -Tlint -Wstyle "${page}"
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
    message(FATAL_ERROR "${CHECK}: ${page} (mandoc exit ${status}):\n${text}")
  endif()
endforeach()
list(LENGTH pages count)
message(STATUS "${CHECK}: ${count} pages name prof-freq ${PROF_FREQ_VERSION}, debian/changelog's too, and lint clean")
