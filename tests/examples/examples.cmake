# Takes every complete C program (a block with a main) from the README and the
# manual pages, as they stand, and for each:
# - builds it plain against the archive and runs it: it must exit 0;
# - compiles and links it with -pg, never to run it (that would start the C
#   library's own profiling run time), and inspects the object: main calls
#   mcount, and an mcount the program defines does not call itself.
#   cmake -DBUILD=<build-under-test.cmake> -DARCHIVE=<libprof-freq.a> -DWORK_DIR= -P examples.cmake
# With -DINSTALLED=ON in place of ARCHIVE, each builds against the system's
# installed packages with no flags, as cc app.c -lprof-freq.
set(CHECK examples)
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

separate_arguments(cflags UNIX_COMMAND "${CMAKE_C_FLAGS}")
separate_arguments(ldflags UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS}")
if(INSTALLED)
  set(include)
  set(ARCHIVE -lprof-freq)
else()
  set(include "-I${PROF_FREQ_SOURCE_DIR}/profiling")
endif()
set(count 0)
set(warnings -Wall -Wextra -Werror)

# check(<where>): builds, runs and inspects the program in <source>.
function(check where)
  if(NOT source MATCHES "(^|\n)int main\\(")
    return()
  endif()
  math(EXPR n "${count} + 1")
  set(count ${n} PARENT_SCOPE)
  set(c "${WORK_DIR}/example-${n}.c")
  file(WRITE "${c}" "${source}")

  run("${CMAKE_C_COMPILER}" ${cflags} ${warnings} ${include} "${c}" "${ARCHIVE}" ${ldflags} -o "${WORK_DIR}/example-${n}")
  run_ours("${WORK_DIR}/example-${n}")
  message(STATUS "example ${n}, from ${where}, runs: ${run_output}")

  # Machine code to inspect, whatever -flto the build's flags carry.
  run("${CMAKE_C_COMPILER}" ${cflags} -pg -fno-lto ${include} -c "${c}" -o "${WORK_DIR}/example-${n}-pg.o")
  run("${CMAKE_C_COMPILER}" ${cflags} -pg "${WORK_DIR}/example-${n}-pg.o" "${ARCHIVE}" ${ldflags} -o
      "${WORK_DIR}/example-${n}-pg")
  run("${PROF_FREQ_OBJDUMP}" -d -r --no-show-raw-insn "${WORK_DIR}/example-${n}-pg.o")
  # objdump heads each function "<name>:"; relocations name their symbol.
  string(REGEX MATCH "<main>:\n([^<]|<[^>]*>[^:])*" body "${run_output}")
  if(NOT body MATCHES "R_[A-Z0-9_]+[ \t]+mcount")
    message(FATAL_ERROR "examples: example ${n} (${where}): main built with -pg does not call mcount")
  endif()
  string(REGEX MATCH "<mcount>:\n([^<]|<[^>]*>[^:])*" body "${run_output}")
  if(body MATCHES "R_[A-Z0-9_]+[ \t]+mcount")
    message(FATAL_ERROR "examples: example ${n} (${where}): its mcount, built with -pg, calls itself")
  endif()
endfunction()

# The blocks are taken one at a time: a CMake list would split them at
# their semicolons.
file(READ "${PROF_FREQ_SOURCE_DIR}/README.md" rest)
while(rest MATCHES "```c\n([^`]*)```(.*)")
  set(source "${CMAKE_MATCH_1}")
  set(rest "${CMAKE_MATCH_2}")
  check(README.md)
endwhile()
file(GLOB pages "${PROF_FREQ_SOURCE_DIR}/man/*.[0-9]")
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
    check(${name})
  endwhile()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "examples: no complete C program found in the README or the manual pages")
endif()
message(STATUS "examples: ${count} programs build and run plain, and build with -pg without a self-calling mcount")
