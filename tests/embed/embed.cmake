# Builds the parent project in parent/, which embeds this source tree by
# METHOD (subdirectory or fetchcontent) with the C++ standard STD, and checks
# that it adds the library alone, built with that standard: no command, tests,
# benchmark or install rules, no GoogleTest or Google Benchmark needed, and
# the parent's ctest lists only the parent's test.
#   cmake -DBUILD=<build-under-test.cmake> -DMETHOD= -DSTD= -DWORK_DIR= -P embed.cmake
set(CHECK embed)
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
set(build "${WORK_DIR}/build")
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")

# Google's packages are made unfindable: a library-only embedding must not
# notice.
configure(
  "${CMAKE_CURRENT_LIST_DIR}/parent" "${build}" "-DPROF_FREQ_EMBED=${METHOD}"
  "-DPROF_FREQ_SOURCE_DIR=${PROF_FREQ_SOURCE_DIR}" "-DCMAKE_CXX_STANDARD=${STD}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  -DFETCHCONTENT_FULLY_DISCONNECTED=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
run("${CMAKE_COMMAND}" --build "${build}")

run("${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -N)
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" listed "${run_output}")
list(TRANSFORM listed REPLACE "^Test +#[0-9]+: " "")
if(NOT listed STREQUAL "parent-app")
  message(FATAL_ERROR "embed: the parent's ctest lists '${listed}', not its own test alone")
endif()
run("${CMAKE_CTEST_COMMAND}" --test-dir "${build}" --output-on-failure)

file(GLOB_RECURSE ours "${build}/*profile-frequency" "${build}/*-test" "${build}/*prof-freq-bench" "${build}/*gtest*.a")
if(ours)
  message(FATAL_ERROR "embed: the embedded project built more than its library: ${ours}")
endif()

# The unit takes the parent's standard: it asks for no more than C++11. The
# compiler's own default needs no -std option.
file(STRINGS "${build}/compile_commands.json" unit REGEX "\"command\": .*prof-freq\\.cc")
if(NOT unit OR (unit MATCHES "-std=" AND NOT unit MATCHES "-std=[a-z+]+${STD} "))
  message(FATAL_ERROR "embed: the unit was not compiled with the parent's C++${STD}: ${unit}")
endif()

# Install rules are off when embedded.
run("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
file(GLOB_RECURSE installed "${prefix}/*")
if(installed)
  message(FATAL_ERROR "embed: an embedded build installed files: ${installed}")
endif()

# PROF_FREQ_INSTALL turns them on, for the library alone.
run("${CMAKE_COMMAND}" -DPROF_FREQ_INSTALL=ON "${build}")
run("${CMAKE_COMMAND}" --build "${build}")
run("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
file(GLOB_RECURSE archive "${prefix}/*/libprof-freq.a")
if(NOT archive OR NOT EXISTS "${prefix}/include/prof-freq.h")
  message(FATAL_ERROR "embed: PROF_FREQ_INSTALL=ON did not install the header and archive")
endif()
if(EXISTS "${prefix}/bin")
  message(FATAL_ERROR "embed: PROF_FREQ_INSTALL=ON installed the command, which was not asked for")
endif()
message(STATUS "embed: ${METHOD}: the parent built the library alone with C++${STD}, ran and listed only its test")
