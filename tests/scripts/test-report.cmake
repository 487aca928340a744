# scripts/test's verdict (scripts/test --report) on the fixture logs of
# test-report/, one directory a case, as scripts/test leaves its runs' logs;
# nothing is run but the report:
#   cmake -DBUILD=<build-under-test.cmake> -P test-report.cmake
# Each case: the exit status (0, or not 0), the last line, what the report
# must show, and what it must not.
set(CHECK scripts.test-report)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
set(faults)
function(report_case name status last)
  cmake_parse_arguments(PARSE_ARGV 3 case "" "" "SHOWS;HIDES")
  execute_process(
    COMMAND sh "${PROF_FREQ_SOURCE_DIR}/scripts/test" --report "${CMAKE_CURRENT_LIST_DIR}/test-report/${name}"
    RESULT_VARIABLE code
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  set(wrong)
  if(status EQUAL 0 AND NOT code EQUAL 0)
    list(APPEND wrong "it exited ${code}, not 0")
  elseif(NOT status EQUAL 0 AND code EQUAL 0)
    list(APPEND wrong "it exited 0 after a failure")
  endif()
  if(NOT out MATCHES "(^|\n)${last}\n$")
    list(APPEND wrong "its last line is not '${last}'")
  endif()
  foreach(shown IN LISTS case_SHOWS)
    if(NOT out MATCHES "${shown}")
      list(APPEND wrong "it does not show '${shown}'")
    endif()
  endforeach()
  foreach(hidden IN LISTS case_HIDES)
    if(out MATCHES "${hidden}")
      list(APPEND wrong "it shows '${hidden}'")
    endif()
  endforeach()
  if(wrong)
    list(JOIN wrong "; " wrong)
    set(faults "${faults}\n  ${name}: ${wrong}; it printed:\n${out}" PARENT_SCOPE)
  endif()
endfunction()

# Every run passed, the benchmark's without CTest's count of its own.
report_case(passing 0 "test: 4 passed, 0 failed" HIDES "FAILED" "=== failed")
# A failing test, shown with its output and not its neighbours'; and a run
# that failed after all its tests had passed, which counts as one failure.
report_case(
  failing 1 "test: 6 passed, 2 failed"
  SHOWS "=== gcc-x86_64: FAILED \\(log: [^)]*/failing/gcc-x86_64\\.log\\)\n" "header\\.c90: does not compile"
        "=== clang-x86_64: FAILED" "a step after the tests failed" "\n=== failed: gcc-x86_64 clang-x86_64\n"
  HIDES "header\\.c11: as expected" "gcc-i386")
# A run stopped at configure, before any test: one failure, with its error.
report_case(
  configure 1 "test: 3 passed, 1 failed"
  SHOWS "=== gcc-x86_64: FAILED" "the syscall tests need strace, which is missing" "\n=== failed: gcc-x86_64\n"
  HIDES "gcc-i386")

if(faults)
  message(FATAL_ERROR "${CHECK}: scripts/test --report:${faults}")
endif()
message(STATUS "${CHECK}: a passing run, a failing test, a run failed after its tests and one stopped at configure "
               "each get their verdict")
