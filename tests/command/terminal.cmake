# Checks that output to a terminal whose other end is closed, where every
# write fails with EIO, is a failure with its reason, not a success: probe
# runs each action on such a terminal. As in command.options, --measure runs
# in the scripted copy, whose timer and CPU clock are scripted. A package
# build's root, or a container, may have no pseudo-terminals: this is a test
# of its own, skipped where there are none.
#   cmake -DBUILD=<build-under-test.cmake> -DCOMMAND=<profile-frequency> -DSCRIPTED=<the scripted copy>
#         -DPROBE=<probe> -P terminal.cmake
set(CHECK command.terminal)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
foreach(copy COMMAND SCRIPTED)
  run_checked("${${copy}}" --version)
endforeach()
set(faults)
foreach(case COMMAND "COMMAND --help" "COMMAND --version" "COMMAND --tick" "SCRIPTED --measure=0.1")
  separate_arguments(args UNIX_COMMAND "${case}")
  list(POP_FRONT args copy)
  execute_process(
    COMMAND "${PROBE}" hung-up "${${copy}}" ${args}
    TIMEOUT 10
    RESULT_VARIABLE status
    ERROR_VARIABLE err)
  if(err MATCHES "^probe: posix_openpt: ")
    message(STATUS "${CHECK}: skipped: this system gives no pseudo-terminal (${err})")
    return()
  endif()
  if(NOT status STREQUAL "1" OR NOT err STREQUAL "profile-frequency: write error: Input/output error\n")
    set(faults "${faults}profile-frequency ${args} on a hung-up terminal: exit status ${status}, expected 1; "
               "stderr: ${err}\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "${CHECK}:\n${faults}")
endif()
message(STATUS "${CHECK}: a write error on a hung-up terminal is reported with its reason")
