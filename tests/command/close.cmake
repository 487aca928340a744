# Checks that a write error found only when standard output is closed is
# reported: strace fails with EIO the close of the file that standard output
# names, after every write to it succeeded:
#   cmake -DBUILD=<build-under-test.cmake> -DCOMMAND=<profile-frequency> -DSTRACE=<strace>
#         -DWORK_DIR=<scratch> -P close.cmake
set(CHECK command.close)
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
run_ours("${COMMAND}" --version)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(out "${WORK_DIR}/out")
set(faults)
foreach(args "" --help --version --tick --measure=0.1)
  file(REMOVE "${out}")
  execute_process(
    COMMAND "${STRACE}" -qq -o /dev/null -P "${out}" -e trace=close -e inject=close:error=EIO "${COMMAND}" ${args}
    OUTPUT_FILE "${out}"
    RESULT_VARIABLE status
    ERROR_VARIABLE err)
  file(READ "${out}" written)
  if(NOT status STREQUAL "1" OR NOT err STREQUAL "profile-frequency: write error: Input/output error\n"
     OR written STREQUAL "")
    set(faults "${faults}profile-frequency ${args}: exit status ${status}, expected 1; stderr: ${err}; "
               "written: ${written}\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "${CHECK}:\n${faults}")
endif()
message(STATUS "${CHECK}: a write error found at the close is reported")
