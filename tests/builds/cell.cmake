# Builds the library as one cell asks, on top of the build under test, and
# checks its archive with symbols.cmake, or, for a cell that expects a
# refusal from this compiler and target, that configure or the build stops
# with it:
#   cmake -DBUILD=<build-under-test.cmake> -DCELL=<cell description> -DWORK_DIR= -P cell.cmake
# The tree in WORK_DIR is kept, so that a second run only rebuilds.
get_filename_component(CHECK "${CELL}" NAME_WE)
set(CHECK "builds.${CHECK}")
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
include("${CELL}")

# The refusal expected of this compiler and target, if any.
set(refusal)
while(cell_REFUSED)
  list(POP_FRONT cell_REFUSED where regex)
  if(where STREQUAL PROF_FREQ_CXX_COMPILER_ID OR where STREQUAL "${PROF_FREQ_CXX_COMPILER_ID}-${PROF_FREQ_POINTER_SIZE}")
    set(refusal "${regex}")
    break()
  endif()
endwhile()

list(JOIN cell_FLAGS " " flags)
set(options)
foreach(kind C CXX EXE_LINKER SHARED_LINKER)
  list(APPEND options "-DCMAKE_${kind}_FLAGS=${CMAKE_${kind}_FLAGS} ${flags}")
endforeach()
if(cell_embedded)
  list(JOIN cell_PARENT " " parent)
  set(source "${PROF_FREQ_SOURCE_DIR}/tests/common/parent")
  list(APPEND options "-DPROF_FREQ_SOURCE_DIR=${PROF_FREQ_SOURCE_DIR}" "-DPARENT_COMPILE_OPTIONS=${parent}"
       -DBUILD_TESTING=OFF)
  set(archive "${WORK_DIR}/prof-freq/profiling/libprof-freq.a")
else()
  set(source "${PROF_FREQ_SOURCE_DIR}")
  list(APPEND options -DBUILD_TESTING=OFF -DPROF_FREQ_TESTS=OFF -DPROF_FREQ_TOOLS=OFF)
  set(archive "${WORK_DIR}/profiling/libprof-freq.a")
endif()
list(APPEND options ${cell_OPTIONS})

if(refusal)
  file(REMOVE_RECURSE "${WORK_DIR}")
  try_build("${source}" "${WORK_DIR}" ${options})
  if(build_status EQUAL 0 OR NOT build_output MATCHES "${refusal}")
    message(FATAL_ERROR "${CHECK}: expected a refusal matching '${refusal}', got (${build_status}):\n${build_output}")
  endif()
  string(REGEX MATCH "[^\n]*${refusal}[^\n]*" line "${build_output}")
  message(STATUS "${CHECK}: refused: ${line}")
  return()
endif()

build_project("${source}" "${WORK_DIR}" ${options})
run("${CMAKE_COMMAND}" "-DBUILD=${BUILD}" "-DARCHIVE=${archive}" "-DWORK_DIR=${WORK_DIR}-symbols" -P
    "${CMAKE_CURRENT_LIST_DIR}/../common/symbols.cmake")
message(STATUS "${CHECK}: ${run_output}")
