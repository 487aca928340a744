# Compiles one header case, as the build under test compiles, in the project
# case/:
#   cmake -DBUILD=<build-under-test.cmake> -DCASE=<case description> -DWORK_DIR= -P header.cmake
# A case is PASS, or a regular expression that the compiler's error must
# match. A macros-* case compares the macros defined after the include with
# those defined before it: the difference must be exactly the include guard.
get_filename_component(CHECK "${CASE}" NAME_WE)
set(CHECK "header.${CHECK}")
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
include("${CASE}")
file(REMOVE_RECURSE "${WORK_DIR}")
set(macros OFF)
if(CHECK MATCHES "^header\\.macros-")
  set(macros ON)
endif()
try_build("${CMAKE_CURRENT_LIST_DIR}/case" "${WORK_DIR}" "-DSOURCE=${case_source}" "-DLANG=${case_lang}"
          "-DFLAGS=${case_flags}" "-DMACROS=${macros}" "-DPROF_FREQ_SOURCE_DIR=${PROF_FREQ_SOURCE_DIR}")
file(READ "${case_source}" source)

if(macros)
  if(NOT build_status EQUAL 0)
    message(FATAL_ERROR "${CHECK}: does not preprocess:\n${build_output}")
  endif()
  file(STRINGS "${WORK_DIR}/objects.txt" objects)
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
