# Checks that output to a terminal whose other end is closed, where every
# write fails with EIO, is a failure with its reason, not a success: the
# runner runs each action on such a terminal; --measure writes its line as
# --tick does. A package build's chroot, or a container, may have no
# pseudo-terminals: this is a test of its own, skipped where there are none.
#   cmake -DBUILD=<build-under-test.cmake> -DCOMMAND=<profile-frequency> -DRUNNER=<runner> -P terminal.cmake
set(CHECK command.terminal)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
run_checked("${COMMAND}" --version)
set(faults)
foreach(args "" --help --version --tick)
  execute_process(
    COMMAND "${RUNNER}" hung-up "${COMMAND}" ${args}
    TIMEOUT 10
    RESULT_VARIABLE status
    ERROR_VARIABLE err)
  if(err MATCHES "^runner: posix_openpt: ")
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
