# Checks that a write error found only when standard output is closed is
# reported: strace fails with EIO the close of the file that standard output
# names, after every write to it succeeded. Each action runs in the command
# as built, but --measure in the scripted copy, whose timer
# and CPU clock are scripted: a loaded machine can give the real one no
# SIGPROF in 0.1 s. The copy's close is the C library's too.
#   cmake -DBUILD=<build-under-test.cmake> -DCOMMAND=<profile-frequency> -DSCRIPTED=<the scripted copy>
#         -DSTRACE=<strace> -DWORK_DIR=<scratch> -P close.cmake
set(CHECK command.close)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
foreach(copy COMMAND SCRIPTED)
  run_checked("${${copy}}" --version)
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(out "${WORK_DIR}/out")
set(faults)
foreach(case COMMAND "COMMAND --help" "COMMAND --version" "COMMAND --tick" "SCRIPTED --measure=0.1")
  separate_arguments(args UNIX_COMMAND "${case}")
  list(POP_FRONT args copy)
  file(REMOVE "${out}")
  execute_process(
    COMMAND "${STRACE}" -qq -o /dev/null -P "${out}" -e trace=close -e inject=close:error=EIO "${${copy}}" ${args}
    OUTPUT_FILE "${out}"
    RESULT_VARIABLE status
    ERROR_VARIABLE err)
  file(READ "${out}" written)
  if(NOT status STREQUAL "1" OR NOT err STREQUAL "profile-frequency: write error: Input/output error\n"
     OR written STREQUAL "")
    set(faults "${faults}${case}: exit status ${status}, expected 1; stderr: ${err}; "
               "written: ${written}\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "${CHECK}:\n${faults}")
endif()
message(STATUS "${CHECK}: a write error found at the close is reported")
