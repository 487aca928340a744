# Compiles one case of cases.cmake with the build under test's compiler and
# flags, against the header in profiling/:
#   cmake -DBUILD=<build-under-test.cmake> -DCASE=<name> -DWORK_DIR= -P header.cmake
# A macros-* case compares the macros defined after the include with those
# defined before it: the difference must be exactly the include guard.
set(CHECK "header.${CASE}")
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")

macro(header_case name lang flags expect source)
  if("${name}" STREQUAL "${CASE}")
    set(case_lang ${lang})
    set(case_flags "${flags}")
    set(case_expect "${expect}")
    set(case_source "${source}")
  endif()
endmacro()
include("${CMAKE_CURRENT_LIST_DIR}/cases.cmake")
if(NOT DEFINED case_lang)
  message(FATAL_ERROR "${CHECK}: no such case in cases.cmake")
endif()

if(case_lang STREQUAL "C")
  set(compiler "${CMAKE_C_COMPILER}")
  set(suffix c)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_C_FLAGS} ${case_flags}")
else()
  set(compiler "${CMAKE_CXX_COMPILER}")
  set(suffix cc)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${case_flags}")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")
set(source "${WORK_DIR}/${CASE}.${suffix}")
file(WRITE "${source}" "${case_source}")
set(include "-I${PROF_FREQ_SOURCE_DIR}/profiling")

if(CASE MATCHES "^macros-")
  file(WRITE "${WORK_DIR}/${CASE}-empty.${suffix}" "")
  foreach(which "" "-empty")
    run("${compiler}" ${flags} ${include} -E -dM "${WORK_DIR}/${CASE}${which}.${suffix}")
    string(REGEX MATCHALL "#define [A-Za-z0-9_]+" defined${which} "${run_output}")
  endforeach()
  list(REMOVE_ITEM defined ${defined-empty})
  list(TRANSFORM defined REPLACE "^#define " "")
  if(NOT defined STREQUAL case_expect)
    message(FATAL_ERROR "${CHECK}: the header leaves these macros defined: '${defined}', expected '${case_expect}'")
  endif()
  message(STATUS "${CHECK}: only ${case_expect} survives the include")
  return()
endif()

execute_process(
  COMMAND "${compiler}" ${flags} ${include} -fsyntax-only "${source}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(case_expect STREQUAL "PASS")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CHECK}: does not compile:\n${case_source}\n${out}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "${CHECK}: compiles, but must not:\n${case_source}")
elseif(NOT out MATCHES "${case_expect}")
  message(FATAL_ERROR "${CHECK}: fails, but not with '${case_expect}':\n${out}")
endif()
message(STATUS "${CHECK}: as expected (${case_expect})")
