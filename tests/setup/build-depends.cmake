# scripts/setup --list package, on a copy of the script beside the fixture
# debian/control of this folder: after the fixed lists, the packages that
# the fixture's Build-Depends name for the two builds, as its names say.
#   cmake -DWORK_DIR=<dir> -P build-depends.cmake
set(CHECK setup.build-depends)
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${PROF_FREQ_SOURCE_DIR}/scripts/setup" DESTINATION "${WORK_DIR}/scripts")
file(COPY "${CMAKE_CURRENT_LIST_DIR}/control" DESTINATION "${WORK_DIR}/debian")
run("${WORK_DIR}/scripts/setup" --list run)
set(fixed "${run_output}dpkg-dev\n")
run("${WORK_DIR}/scripts/setup" --list package)
string(LENGTH "${fixed}" length)
string(SUBSTRING "${run_output}" 0 ${length} head)
string(SUBSTRING "${run_output}" ${length} -1 read)
set(expected "plain-yes\nversioned-yes\nnative-yes\nany-yes\nfirst-yes\ntest-yes\nboth-yes\namd64-yes\nwildcard-yes\n"
             "arch-yes\nindep-yes\nmultilib-yes\ni386-yes\nnot-amd64-yes\n")
string(JOIN "" expected ${expected})
if(NOT head STREQUAL fixed OR NOT read STREQUAL expected)
  message(FATAL_ERROR "${CHECK}: scripts/setup --list package printed\n${run_output}\nnot\n${fixed}${expected}")
endif()
message(STATUS "${CHECK}: the fixture's Build-Depends read for both builds")
