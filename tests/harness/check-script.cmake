# What every check script shares. A script sets CHECK to its name, includes
# this file, and is run as
#   cmake -DBUILD=<build-under-test.cmake> [-D<its own data>...] -P <script>
# where BUILD describes the build under test: its compilers, flags, generator
# and toolchain, and the tools the scripts call (harness/build-under-test.cmake.in).
cmake_policy(VERSION 3.25)
if(NOT EXISTS "${BUILD}")
  message(FATAL_ERROR "${CHECK}: run with -DBUILD=<build-under-test.cmake>")
endif()
include("${BUILD}")

# run(<command> <argument>...): runs a command and stops the check, showing
# the command and its output, when it fails. The output is left in
# run_output.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${CHECK}: failed (${status}): ${command}\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# elf_target(<pointer size> <variable>): sets the variable to a regular
# expression that readelf -h's header of an object of that target matches:
# 4, 32-bit x86; 8, x86_64.
function(elf_target size variable)
  if(size EQUAL 4)
    set(${variable} "Class: +ELF32\n.*Machine: +Intel 80386\n" PARENT_SCOPE)
  else()
    set(${variable} "Class: +ELF64\n.*Machine: +Advanced Micro Devices X86-64\n" PARENT_SCOPE)
  endif()
endfunction()

# try_build(<source> <binary> [<cmake option>...]): configures and builds a
# project with CTest's --build-and-test, as the build under test (BUILD is its
# initial cache), then the options given; sets build_status and build_output.
# Every configure is fresh, and detects the compilers, as a user's first
# configure does; a tree already there keeps its objects, and rebuilds what
# changed.
function(try_build source binary)
  execute_process(
    COMMAND "${PROF_FREQ_CTEST}" --build-and-test "${source}" "${binary}" --build-generator "${CMAKE_GENERATOR}"
            --build-makeprogram "${CMAKE_MAKE_PROGRAM}" --build-noclean --build-options --fresh -C "${BUILD}" ${ARGN}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  set(build_status "${status}" PARENT_SCOPE)
  set(build_output "${out}" PARENT_SCOPE)
endfunction()

# build_project(<source> <binary> [<cmake option>...]): try_build, which must
# succeed, or the check stops with its output.
function(build_project source binary)
  try_build("${source}" "${binary}" ${ARGN})
  if(NOT build_status EQUAL 0)
    message(FATAL_ERROR "${CHECK}: building ${source} in ${binary} failed (${build_status}):\n${build_output}")
  endif()
endfunction()

# check_imports(<program>): stops the check unless check-imports.cmake finds
# that a program the check built does not import __profile_frequency from a
# shared object (it deletes one that does).
function(check_imports program)
  run("${CMAKE_COMMAND}" "-DREADELF=${PROF_FREQ_READELF}" "-DPROGRAM=${program}" -P
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-imports.cmake")
endfunction()

# none_found(<what> <find argument>...): stops the check, naming what find
# lists, when it lists anything.
function(none_found what)
  run(find ${ARGN})
  if(run_output)
    message(FATAL_ERROR "${CHECK}: ${what}:\n${run_output}")
  endif()
endfunction()

# library_alone(<build tree>): stops the check when an embedded build made
# more than the library: the command, a test program, the benchmark or
# GoogleTest, under CMake's names or Meson's.
function(library_alone tree)
  none_found("the embedded build made more than the library" "${tree}" -type f
             ( -name profile[-_]frequency -o -name *[-_]test -o -name prof[-_]freq[-_]bench -o -name libgtest*.a ))
endfunction()

# run_checked(<program> <argument>...): runs a program that a check built, as
# run() does, once check_imports() has passed it.
function(run_checked program)
  check_imports("${program}")
  run("${program}" ${ARGN})
  set(run_output "${run_output}" PARENT_SCOPE)
endfunction()
