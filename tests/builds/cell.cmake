# Builds the library as one cell asks, on top of the build under test, and
# checks its archive with symbols.cmake, or, for a cell that expects a
# refusal from this compiler and target, that configure or the build stops
# with it. A cell that LINKS then builds the programs of link/ as it builds
# the library: without the archive each must fail to link on the symbol the
# header refers to; with it, none may import __profile_frequency; and a
# shared object built with the archive must call its own copy wherever it is
# loaded, one built without it fail to load and to link:
#   cmake -DBUILD=<build-under-test.cmake> -DCELL=<cell description> -DELSEWHERE=<libelsewhere.so>
#         -DDECOY=<libdecoy.so> -DDECOY_ALIAS=<libdecoy-alias.so> -DWORK_DIR=<dir> -P cell.cmake
# where ELSEWHERE and the decoys are the link fixtures that the build under
# test made (link/CMakeLists.txt).
# The tree in WORK_DIR is kept, so that a second run only rebuilds.
get_filename_component(CHECK "${CELL}" NAME_WE)
set(CHECK "builds.${CHECK}")
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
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

set(options)
if(cell_FLAGS OR cell_LDFLAGS)
  list(JOIN cell_FLAGS " " flags)
  list(JOIN cell_LDFLAGS " " ldflags)
  foreach(kind C CXX)
    list(APPEND options "-DCMAKE_${kind}_FLAGS=${CMAKE_${kind}_FLAGS} ${flags}")
  endforeach()
  foreach(kind EXE_LINKER SHARED_LINKER)
    list(APPEND options "-DCMAKE_${kind}_FLAGS=${CMAKE_${kind}_FLAGS} ${flags} ${ldflags}")
  endforeach()
endif()
set(link_options ${options} ${cell_OPTIONS})
if(cell_embedded)
  list(JOIN cell_PARENT " " parent)
  set(source "${PROF_FREQ_SOURCE_DIR}/tests/harness/parent")
  list(APPEND options "-DPROF_FREQ_SOURCE_DIR=${PROF_FREQ_SOURCE_DIR}" "-DPARENT_COMPILE_OPTIONS=${parent}"
       -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
  set(archive "${WORK_DIR}/prof-freq/profiling/libprof-freq.a")
else()
  set(source "${PROF_FREQ_SOURCE_DIR}")
  list(APPEND options -DBUILD_TESTING=OFF -DPROF_FREQ_TESTS=OFF -DPROF_FREQ_TOOLS=OFF)
  set(archive "${WORK_DIR}/profiling/libprof-freq.a")
endif()
if(cell_UNIT)
  list(APPEND options -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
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
    "${CMAKE_CURRENT_LIST_DIR}/../harness/symbols.cmake")
message(STATUS "${CHECK}: ${run_output}")

# compile_line(<file regex> <variable>): the compile line of a source file
# whose path matches, from the tree's compile_commands.json.
function(compile_line file variable)
  file(READ "${WORK_DIR}/compile_commands.json" commands)
  string(REGEX MATCH "\"command\": \"[^\"]*\",[ \n]*\"file\": \"[^\"]*/${file}\"" command "${commands}")
  if(NOT command)
    message(FATAL_ERROR "${CHECK}: no compile line of ${file} in ${WORK_DIR}/compile_commands.json")
  endif()
  set(${variable} "${command}" PARENT_SCOPE)
endfunction()

# keeps(<file regex> <whose> <flag>...): the compile line of the file must
# still carry each flag.
function(keeps file whose)
  compile_line("${file}" command)
  foreach(flag IN LISTS ARGN)
    if(NOT command MATCHES " ${flag} ")
      message(FATAL_ERROR "${CHECK}: ${whose} lost ${flag}: ${command}")
    endif()
  endforeach()
  list(JOIN ARGN " " flags)
  message(STATUS "${CHECK}: ${whose} keeps ${flags}")
endfunction()

# The unit's own compile line must keep the builder's flags that the cell
# names, and the parent's, which the library's directory must leave as the
# parent made it, its own.
if(cell_UNIT)
  keeps("prof-freq\\.cc" "the unit's compile line" ${cell_UNIT})
endif()
if(cell_KEPT)
  keeps("consumer\\.c" "the parent's own program" ${cell_KEPT})
endif()

if(NOT cell_LINKS)
  return()
endif()

# Never run: a program linked without the archive would run another routine.
set(programs calls-c calls-c++ includes-only)
set(linked "${WORK_DIR}-link")
build_project("${CMAKE_CURRENT_LIST_DIR}/link" "${linked}" "-DPROF_FREQ_SOURCE_DIR=${PROF_FREQ_SOURCE_DIR}"
              "-DARCHIVE=${archive}" "-DELSEWHERE=${ELSEWHERE}" "-DDECOY=${DECOY}" ${link_options})
foreach(program IN LISTS programs ITEMS linked)
  file(REMOVE "${linked}/${program}-unlinked")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" --build "${linked}" --target ${program}-unlinked
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(status EQUAL 0 OR EXISTS "${linked}/${program}-unlinked")
    message(FATAL_ERROR "${CHECK}: ${program} linked without the archive:\n${out}")
  endif()
  # linked-unlinked takes the archive, whose hidden alias cannot serve the
  # shared object it links.
  if(NOT out MATCHES "(undefined (reference to|symbol:)|hidden symbol) .?__profile_frequency_needs_lprof_freq")
    message(FATAL_ERROR "${CHECK}: ${program} failed without the archive, but not on "
                        "__profile_frequency_needs_lprof_freq:\n${out}")
  endif()
endforeach()
run("${PROF_FREQ_READELF}" --dyn-syms -W "${ELSEWHERE}")
if(NOT run_output MATCHES " FUNC +GLOBAL +DEFAULT +[0-9]+ __profile_frequency\n")
  message(FATAL_ERROR "${CHECK}: libelsewhere.so does not export __profile_frequency, so nothing was proven")
endif()
foreach(program IN LISTS programs)
  check_imports("${linked}/${program}")
endforeach()
message(STATUS "${CHECK}: programs that include the header fail to link without the archive, naming "
               "__profile_frequency_needs_lprof_freq, and import nothing with it")

# A user's shared object that links the archive, loaded the four ways with
# the decoys preloaded, which export both the routine's name and the
# header's: each call must give the answer of the loading program's own copy
# of the archive, not the decoys', and run the counting hook once, as
# only an archive's instrumented routine does.
set(rate 4242)
foreach(object libuser.so libsecond.so)
  check_imports("${linked}/${object}")
endforeach()
set(preload "LD_PRELOAD=${DECOY}:${DECOY_ALIAS}")
foreach(load "local;libuser.so;user_rate" "global;libuser.so;user_rate" "local;libsecond.so;second_rate" "linked")
  list(POP_FRONT load how)
  if(how STREQUAL "linked")
    set(command "${linked}/linked")
  else()
    list(POP_FRONT load object function)
    set(command "${linked}/load" ${how} "${linked}/${object}" ${function})
  endif()
  list(GET command 0 program)
  check_imports("${program}")
  run("${CMAKE_COMMAND}" -E env "${preload}" ${command})
  if(NOT run_output MATCHES "^own (-?[0-9]+) ([0-9]+)\nloaded (-?[0-9]+) ([0-9]+)\n$"
     OR CMAKE_MATCH_1 EQUAL rate
     OR NOT CMAKE_MATCH_2 EQUAL 1
     OR NOT CMAKE_MATCH_3 EQUAL CMAKE_MATCH_1
     OR NOT CMAKE_MATCH_4 EQUAL 1)
    list(JOIN command " " command)
    message(FATAL_ERROR "${CHECK}: ${command}: expected the program's own answer, not ${rate}, with one hook "
                        "call each (\"own <rate> 1\", \"loaded <rate> 1\"), got:\n${run_output}")
  endif()
  set(answer "${CMAKE_MATCH_1}")
endforeach()
message(STATUS "${CHECK}: a shared object that links the archive answers ${answer}, its own copy's, "
               "loaded local, global, through another and linked, with ${rate} preloaded")

# One that misses the archive needs the header's name, fails to load on it
# with the routine's decoy alone preloaded, and fails to link into a
# program (above, linked-unlinked).
run("${PROF_FREQ_READELF}" --dyn-syms -W "${linked}/libuser-unlinked.so")
if(NOT run_output MATCHES " UND +__profile_frequency_needs_lprof_freq\n")
  message(FATAL_ERROR "${CHECK}: libuser-unlinked.so does not need __profile_frequency_needs_lprof_freq:\n${run_output}")
endif()
run("${CMAKE_COMMAND}" -E env "LD_PRELOAD=${DECOY}" "${linked}/load" refused
    "${linked}/libuser-unlinked.so")
if(NOT run_output MATCHES "refused [^\n]*undefined symbol: __profile_frequency_needs_lprof_freq")
  message(FATAL_ERROR "${CHECK}: libuser-unlinked.so did not fail to load on "
                      "__profile_frequency_needs_lprof_freq:\n${run_output}")
endif()
message(STATUS "${CHECK}: one that misses the archive fails to load and to link, on "
               "__profile_frequency_needs_lprof_freq")
