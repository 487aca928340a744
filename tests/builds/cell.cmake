# Builds the library as one cell of cells.cmake asks, on top of the build
# under test, and checks its archive with symbols.cmake:
#   cmake -DBUILD=<build-under-test.cmake> -DCELL=<name> -DWORK_DIR= -P cell.cmake
# The tree in WORK_DIR is kept, so that a second run only rebuilds.
set(CHECK "builds.${CELL}")
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")

macro(build_cell name)
  if("${name}" STREQUAL "${CELL}")
    cmake_parse_arguments(cell "" "" "OPTIONS;FLAGS;PARENT" ${ARGN})
    set(cell_found TRUE)
  endif()
endmacro()
include("${CMAKE_CURRENT_LIST_DIR}/cells.cmake")
if(NOT cell_found)
  message(FATAL_ERROR "${CHECK}: no such cell in cells.cmake")
endif()

list(JOIN cell_FLAGS " " flags)
set(configure "${CMAKE_COMMAND}" -C "${BUILD}" -B "${WORK_DIR}" "-DCMAKE_C_FLAGS=${CMAKE_C_FLAGS} ${flags}"
              "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS} ${flags}" ${cell_OPTIONS})
if(DEFINED cell_PARENT)
  list(JOIN cell_PARENT " " options)
  run(${configure} -S "${CMAKE_CURRENT_LIST_DIR}/parent" "-DPARENT_COMPILE_OPTIONS=${options}")
  set(archive "${WORK_DIR}/prof-freq/profiling/libprof-freq.a")
else()
  run(${configure} -S "${PROF_FREQ_SOURCE_DIR}" -DBUILD_TESTING=OFF -DPROF_FREQ_TESTS=OFF -DPROF_FREQ_TOOLS=OFF)
  set(archive "${WORK_DIR}/profiling/libprof-freq.a")
endif()
run("${CMAKE_COMMAND}" --build "${WORK_DIR}")
run("${CMAKE_COMMAND}" "-DBUILD=${BUILD}" "-DARCHIVE=${archive}" -P "${CMAKE_CURRENT_LIST_DIR}/../artifacts/symbols.cmake")
message(STATUS "${CHECK}: ${run_output}")
