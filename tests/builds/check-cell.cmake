# Builds the library as the cell CELL of cells.cmake asks, on top of the
# build under test, and checks its archive with symbols.cmake, or the refusal
# the cell expects of this compiler and target; then the compile lines the
# cell names, and, for a cell that LINKS, the programs of link/ with their tests:
#   cmake -DBUILD=<build-under-test.cmake> -DCELL=<name> -DDECOY=<libdecoy.so> -DDECOY_ALIAS=<libdecoy-alias.so>
#         -DWORK_DIR=<dir> -P check-cell.cmake
set(CHECK "builds.${CELL}")
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
set(keys OPTIONS FLAGS LDFLAGS PARENT KEPT UNIT REFUSED)
function(build_cell name)
  if(name STREQUAL CELL)
    cmake_parse_arguments(PARSE_ARGV 1 cell "LINKS" "NEEDS" "${keys}")
    foreach(key LINKS ${keys})
      set(cell_${key} "${cell_${key}}" PARENT_SCOPE)
    endforeach()
  endif()
endfunction()
include("${CMAKE_CURRENT_LIST_DIR}/cells.cmake")

# The refusal expected of this compiler and target, if any.
set(refusal)
while(cell_REFUSED)
  list(POP_FRONT cell_REFUSED where regex)
  if(where STREQUAL PROF_FREQ_CXX_COMPILER_ID OR where STREQUAL "${PROF_FREQ_CXX_COMPILER_ID}-${PROF_FREQ_POINTER_SIZE}")
    set(refusal "${regex}")
  endif()
endwhile()

set(options)
foreach(kind C CXX EXE_LINKER SHARED_LINKER)
  set(added ${cell_FLAGS})
  if(kind MATCHES "LINKER")
    list(APPEND added ${cell_LDFLAGS})
  endif()
  if(added)
    list(JOIN added " " added)
    list(APPEND options "-DCMAKE_${kind}_FLAGS=${CMAKE_${kind}_FLAGS} ${added}")
  endif()
endforeach()
set(link_options ${options} ${cell_OPTIONS})
if(cell_PARENT)
  list(JOIN cell_PARENT " " parent)
  set(source "${PROF_FREQ_SOURCE_DIR}/tests/harness/parent")
  list(APPEND options "-DPROF_FREQ_SOURCE_DIR=${PROF_FREQ_SOURCE_DIR}" "-DPARENT_COMPILE_OPTIONS=${parent}")
  set(archive "${WORK_DIR}/prof-freq/profiling/libprof-freq.a")
else()
  set(source "${PROF_FREQ_SOURCE_DIR}")
  list(APPEND options -DPROF_FREQ_TESTS=OFF -DPROF_FREQ_TOOLS=OFF)
  set(archive "${WORK_DIR}/profiling/libprof-freq.a")
endif()
list(APPEND options -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON ${cell_OPTIONS})

if(refusal)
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
    "${CMAKE_CURRENT_LIST_DIR}/../harness/symbols.cmake")
message(STATUS "${CHECK}: ${run_output}")

# The unit's own compile line must keep the builder's flags that the cell
# names, and the parent's program the parent's, which the library's
# directory must leave as the parent made them.
file(READ "${WORK_DIR}/compile_commands.json" commands)
foreach(file_flags "prof-freq\\.cc;${cell_UNIT}" "consumer\\.c;${cell_KEPT}")
  list(POP_FRONT file_flags file)
  string(REGEX MATCH "\"command\": \"[^\"]*\",[ \n]*\"file\": \"[^\"]*/${file}\"" command "${commands}")
  foreach(flag IN LISTS file_flags)
    if(NOT command MATCHES " ${flag} ")
      message(FATAL_ERROR "${CHECK}: the compile line of ${file} lost ${flag}: '${command}'")
    endif()
  endforeach()
endforeach()
if(NOT cell_LINKS)
  return()
endif()

# The programs of link/ and their tests, which CTest runs and judges.
set(linked "${WORK_DIR}-link")
build_project("${CMAKE_CURRENT_LIST_DIR}/link" "${linked}" "-DPROF_FREQ_SOURCE_DIR=${PROF_FREQ_SOURCE_DIR}"
              "-DARCHIVE=${archive}" "-DDECOY=${DECOY}" "-DDECOY_ALIAS=${DECOY_ALIAS}" ${link_options})
run("${PROF_FREQ_CTEST}" --test-dir "${linked}" --timeout 60 --output-on-failure)
message(STATUS "${CHECK}: the programs and the user's shared object of link/ pass their tests")
