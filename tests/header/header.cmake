# The header cases, compiled as the build under test compiles, in the project
# case/ in WORK_DIR. With CASES (the case descriptions, |-separated) it
# configures that project afresh, one target a case, and builds none:
#   cmake -DBUILD=<build-under-test.cmake> -DCASES=<case>|<case>... -DWORK_DIR= -P header.cmake
# With CASE it builds that case's target in the configured project:
#   cmake -DBUILD=<build-under-test.cmake> -DCASE=<case description> -DWORK_DIR= -P header.cmake
# A case is PASS, or a regular expression that the compiler's error must
# match. A macros-* case compares the macros defined after the include with
# those defined before it: the difference must be exactly the include guard.
if(DEFINED CASES)
  set(CHECK header.project)
  include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
  file(REMOVE_RECURSE "${WORK_DIR}")
  build_project("${CMAKE_CURRENT_LIST_DIR}/case" "${WORK_DIR}" "-DCASES=${CASES}"
                "-DPROF_FREQ_SOURCE_DIR=${PROF_FREQ_SOURCE_DIR}")
  string(REPLACE "|" ";" cases "${CASES}")
  list(LENGTH cases count)
  message(STATUS "${CHECK}: configured, ${count} cases")
  return()
endif()

get_filename_component(name "${CASE}" NAME_WE)
set(CHECK "header.${name}")
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
include("${CASE}")
set(macros OFF)
if(name MATCHES "^macros-")
  set(macros ON)
  set(targets ${name} ${name}-empty)
else()
  set(targets ${name})
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}" --target ${targets}
  RESULT_VARIABLE build_status
  OUTPUT_VARIABLE build_output
  ERROR_VARIABLE build_output)
file(READ "${case_source}" source)

if(macros)
  if(NOT build_status EQUAL 0)
    message(FATAL_ERROR "${CHECK}: does not preprocess:\n${build_output}")
  endif()
  file(STRINGS "${WORK_DIR}/${name}-objects.txt" objects)
  foreach(which with without)
    list(POP_FRONT objects object)
    file(READ "${object}" listed)
    string(REGEX MATCHALL "#define [A-Za-z0-9_]+" ${which} "${listed}")
  endforeach()
  list(REMOVE_ITEM with ${without})
  list(TRANSFORM with REPLACE "^#define " "")
  if(NOT with STREQUAL case_expect)
    message(FATAL_ERROR "${CHECK}: the header leaves these macros defined: '${with}', expected '${case_expect}'")
  endif()
  message(STATUS "${CHECK}: only ${case_expect} survives the include")
  return()
endif()

if(case_expect STREQUAL "PASS")
  if(NOT build_status EQUAL 0)
    message(FATAL_ERROR "${CHECK}: does not compile:\n${source}\n${build_output}")
  endif()
elseif(build_status EQUAL 0)
  message(FATAL_ERROR "${CHECK}: compiles, but must not:\n${source}")
elseif(NOT build_output MATCHES "${case_expect}")
  message(FATAL_ERROR "${CHECK}: fails, but not with '${case_expect}':\n${build_output}")
endif()
message(STATUS "${CHECK}: as expected (${case_expect})")
