# Takes the README's program, examples/app.c, and every complete C program (a
# block with a main) of the manual pages, as they stand, builds each in the
# project programs/, and:
# - runs it uninstrumented, against the archive: it must exit 0, and app.c
#   must print the one line "N Hz";
# - inspects it built with -pg, never to run it (that would start the C
#   library's own profiling run time): main calls mcount, and an mcount the
#   program defines does not call itself.
#   cmake -DBUILD=<build-under-test.cmake> -DARCHIVE=<libprof-freq.a> -DWORK_DIR= -P examples.cmake
# With -DINSTALLED=ON in place of ARCHIVE, each builds against the system's
# installed library with no flags, as cc app.c -lprof-freq.
set(CHECK examples.programs)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/programs")
set(count 0)
set(where)

# take(<where> [<output>]): keeps the program in <source>, if it is a
# complete one, with the regular expression its output must match whole.
function(take from)
  if(NOT source MATCHES "(^|\n)int main\\(")
    return()
  endif()
  math(EXPR n "${count} + 1")
  set(count ${n} PARENT_SCOPE)
  file(WRITE "${WORK_DIR}/programs/example-${n}.c" "${source}")
  set(where_${n} "${from}" PARENT_SCOPE)
  set(output_${n} "${ARGV1}" PARENT_SCOPE)
endfunction()

file(READ "${PROF_FREQ_SOURCE_DIR}/examples/app.c" source)
take(examples/app.c "-?[0-9]+ Hz\n")
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${CHECK}: examples/app.c is no complete C program")
endif()
# A page's blocks are taken one at a time: a CMake list would split them at
# their semicolons.
file(GLOB pages "${PROF_FREQ_SOURCE_DIR}/man/*.[0-9].in")
foreach(page IN LISTS pages)
  get_filename_component(name "${page}" NAME)
  file(READ "${page}" rest)
  while(rest MATCHES "\n\\.Bd -literal[^\n]*\n(([^.]|\\.[^E]|\\.E[^d])*)\n\\.Ed(.*)")
    set(source "${CMAKE_MATCH_1}\n")
    set(rest "${CMAKE_MATCH_3}")
    # The roff escapes that code in a page uses.
    string(REPLACE "\\e" "\\" source "${source}")
    string(REPLACE "\\(aq" "'" source "${source}")
    string(REPLACE "\\&" "" source "${source}")
    take(${name})
  endwhile()
endforeach()

build_project("${CMAKE_CURRENT_LIST_DIR}/programs" "${WORK_DIR}/build" "-DPROGRAMS_DIR=${WORK_DIR}/programs"
              "-DARCHIVE=${ARCHIVE}" "-DINSTALLED=${INSTALLED}" "-DPROF_FREQ_SOURCE_DIR=${PROF_FREQ_SOURCE_DIR}")
file(STRINGS "${WORK_DIR}/build/objects.txt" objects)
foreach(n RANGE 1 ${count})
  run_checked("${WORK_DIR}/build/example-${n}")
  message(STATUS "example ${n}, from ${where_${n}}, runs: ${run_output}")
  if(NOT output_${n} STREQUAL "" AND NOT run_output MATCHES "^${output_${n}}$")
    message(FATAL_ERROR "${CHECK}: example ${n} (${where_${n}}) printed \"${run_output}\", not a line like "
                        "\"${output_${n}}\"")
  endif()
  set(object)
  foreach(line IN LISTS objects)
    if(line MATCHES "^example-${n}=(.+)$")
      set(object "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  run("${PROF_FREQ_OBJDUMP}" -d -r --no-show-raw-insn "${object}")
  # objdump heads each function "<name>:"; relocations name their symbol.
  string(REGEX MATCH "<main>:\n([^<]|<[^>]*>[^:])*" body "${run_output}")
  if(NOT body MATCHES "R_[A-Z0-9_]+[ \t]+mcount")
    message(FATAL_ERROR "${CHECK}: example ${n} (${where_${n}}): main built with -pg does not call mcount")
  endif()
  string(REGEX MATCH "<mcount>:\n([^<]|<[^>]*>[^:])*" body "${run_output}")
  if(body MATCHES "R_[A-Z0-9_]+[ \t]+mcount")
    message(FATAL_ERROR "${CHECK}: example ${n} (${where_${n}}): its mcount, built with -pg, calls itself")
  endif()
endforeach()
message(STATUS "${CHECK}: ${count} programs build and run uninstrumented, app.c with its output, and build with -pg "
               "without a self-calling mcount")
