# Builds the fixture import/, whose program imports __profile_frequency from a
# shared object, and requires the check to have refused it with its message
# and deleted it, so that it never ran:
#   cmake -DBUILD=<build-under-test.cmake> -DWORK_DIR= -P import.cmake
set(CHECK archive.import-refused)
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
try_build("${CMAKE_CURRENT_LIST_DIR}/import" "${WORK_DIR}")
# CMake wraps a message at the width of the line it was raised on.
string(REGEX REPLACE "[ \n]+" " " said "${build_output}")
if(build_status EQUAL 0 OR NOT said MATCHES "imports __profile_frequency from a shared object")
  message(FATAL_ERROR "${CHECK}: the importing program was not refused (${build_status}):\n${build_output}")
endif()
if(EXISTS "${WORK_DIR}/imports")
  message(FATAL_ERROR "${CHECK}: the refused program was left where something could run it")
endif()
if(NOT EXISTS "${WORK_DIR}/libelsewhere.so")
  message(FATAL_ERROR "${CHECK}: the fixture's shared object was not built, so nothing was proven:\n${build_output}")
endif()
message(STATUS "${CHECK}: a program importing the routine from a shared object is refused and deleted unrun")
