# Checks how profile-frequency answers a plain run and its options: each
# case's exit status and both of its streams:
#   cmake -DBUILD=<build-under-test.cmake> -DCOMMAND=<profile-frequency> -P command.cmake
set(CHECK command.options)
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
set(faults)

# expect(<exit> <stdout regex> <stderr regex> <argument>...): an empty regex
# means that stream must be empty.
function(expect exit stdout_regex stderr_regex)
  execute_process(
    COMMAND "${COMMAND}" ${ARGN}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  set(case "profile-frequency ${ARGN}")
  set(found)
  if(NOT status STREQUAL "${exit}")
    list(APPEND found "exit status ${status}, expected ${exit}")
  endif()
  foreach(stream stdout stderr)
    if(stream STREQUAL "stdout")
      set(text "${out}")
      set(regex "${stdout_regex}")
    else()
      set(text "${err}")
      set(regex "${stderr_regex}")
    endif()
    if(regex STREQUAL "" AND NOT text STREQUAL "")
      list(APPEND found "${stream} should be empty")
    elseif(NOT regex STREQUAL "" AND NOT text MATCHES "${regex}")
      list(APPEND found "${stream} does not match ${regex}")
    endif()
  endforeach()
  if(found)
    list(JOIN found "; " found)
    set(faults "${faults}${case}: ${found}\n  stdout: ${out}\n  stderr: ${err}\n" PARENT_SCOPE)
  endif()
endfunction()

string(REPLACE "." "\\." version_regex "${PROF_FREQ_VERSION}")
set(usage "^usage: profile-frequency \\[--help \\| --version\\]\n.*0 Hz means")
expect(0 "${usage}" "" --help)
expect(0 "^profile-frequency \\(prof-freq\\) ${version_regex}\n$" "" --version)
expect(0 "^profiling frequency: (0 Hz \\(no usable interval\\)|[1-9][0-9]* Hz)\n$" "")
foreach(bad --hepl -h help -)
  expect(2 "" "^profile-frequency: unknown argument '${bad}' \\(see --help\\)\n$" ${bad})
endforeach()
expect(2 "" "^profile-frequency: unknown argument 'extra' \\(see --help\\)\n$" --version extra)
expect(2 "" "^profile-frequency: unknown argument 'one' \\(see --help\\)\n$" one two)

# Output that cannot be written is a failure, not a success.
foreach(args "" --help --version)
  execute_process(COMMAND "${COMMAND}" ${args} OUTPUT_FILE /dev/full RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status STREQUAL "1")
    set(faults "${faults}profile-frequency ${args} > /dev/full: exit status ${status}, expected 1\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "${CHECK}:\n${faults}")
endif()
message(STATUS "${CHECK}: the plain run and every option answered as documented")
