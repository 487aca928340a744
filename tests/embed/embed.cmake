# Builds the tests' parent project, which embeds this source tree by METHOD
# (subdirectory or fetchcontent) with the C++ standard STD, and checks that it
# adds the library alone, built with that standard: no command, tests,
# benchmark or install rules, no GoogleTest or Google Benchmark needed, and
# the parent's ctest lists only the parent's test.
#   cmake -DBUILD=<build-under-test.cmake> -DMETHOD= -DSTD= -DWORK_DIR= -P embed.cmake
set(CHECK embed.${METHOD})
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
set(build "${WORK_DIR}/build")
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")

# Google's packages are made unfindable: a library-only embedding must not
# notice.
build_project(
  "${CMAKE_CURRENT_LIST_DIR}/../harness/parent" "${build}" "-DPARENT_EMBED=${METHOD}"
  "-DPARENT_PROGRAM=${CMAKE_CURRENT_LIST_DIR}/../harness/consumer/consumer.c"
  "-DPROF_FREQ_SOURCE_DIR=${PROF_FREQ_SOURCE_DIR}" "-DCMAKE_CXX_STANDARD=${STD}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  -DFETCHCONTENT_FULLY_DISCONNECTED=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

run("${PROF_FREQ_CTEST}" --test-dir "${build}" --show-only=json-v1)
string(JSON count LENGTH "${run_output}" tests)
set(listed)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${run_output}" tests ${i} name)
    list(APPEND listed "${name}")
  endforeach()
endif()
if(NOT listed STREQUAL "consumer")
  message(FATAL_ERROR "${CHECK}: the parent's ctest lists '${listed}', not its own test alone")
endif()
run_checked("${build}/consumer")

file(GLOB_RECURSE extra "${build}/*profile-frequency" "${build}/*-test" "${build}/*prof-freq-bench" "${build}/*gtest*.a")
if(extra)
  message(FATAL_ERROR "${CHECK}: the embedded project built more than its library: ${extra}")
endif()

# The unit takes the parent's standard: it asks for no more than C++11. Where
# that standard is not the compiler's default, its compile line must say so.
file(READ "${build}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(unit)
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  if(file MATCHES "/profiling/prof-freq\\.cc$")
    string(JSON unit GET "${commands}" ${i} command)
  endif()
endforeach()
# The compiler's own default, from the __cplusplus it predefines with the
# build's flags (201402L is C++14).
separate_arguments(cxx_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
run("${CMAKE_CXX_COMPILER}" ${cxx_flags} -x c++ -dM -E /dev/null)
string(REGEX MATCH "#define __cplusplus [0-9][0-9]([0-9][0-9])[0-9][0-9]L" default "${run_output}")
set(default "${CMAKE_MATCH_1}")
if(default EQUAL 97)
  set(default 98)
endif()
if(NOT unit OR NOT default)
  message(FATAL_ERROR "${CHECK}: no compile line for the unit in ${build}, or no __cplusplus from ${CMAKE_CXX_COMPILER}")
endif()
if(unit MATCHES "-std=" AND NOT unit MATCHES "-std=[a-z+]+${STD}( |$)")
  message(FATAL_ERROR "${CHECK}: the unit was not compiled with the parent's C++${STD}: ${unit}")
endif()
if(NOT STD EQUAL default AND NOT unit MATCHES "-std=[a-z+]+${STD}( |$)")
  message(FATAL_ERROR "${CHECK}: the compiler's default is C++${default}, and the unit's line lacks C++${STD}: ${unit}")
endif()

# Install rules are off when embedded.
run("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
file(GLOB_RECURSE installed "${prefix}/*")
if(installed)
  message(FATAL_ERROR "${CHECK}: an embedded build installed files: ${installed}")
endif()

# PROF_FREQ_INSTALL turns them on, for the library alone.
run("${CMAKE_COMMAND}" -DPROF_FREQ_INSTALL=ON "${build}")
run("${CMAKE_COMMAND}" --build "${build}")
run("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
file(GLOB_RECURSE archive "${prefix}/*/libprof-freq.a")
if(NOT archive OR NOT EXISTS "${prefix}/include/prof-freq.h")
  message(FATAL_ERROR "${CHECK}: PROF_FREQ_INSTALL=ON did not install the header and archive")
endif()
if(EXISTS "${prefix}/bin")
  message(FATAL_ERROR "${CHECK}: PROF_FREQ_INSTALL=ON installed the command, which was not asked for")
endif()
message(STATUS "${CHECK}: the parent built the library alone with C++${STD}, ran and listed only its test")
