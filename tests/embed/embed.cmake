# Builds the tests' parent project, which embeds this source tree by METHOD
# (subdirectory or fetchcontent) with the C++ standard STD, never the
# compiler's default, and checks that it adds the library alone, built with
# that standard: no command, tests, benchmark or install rules, no GoogleTest
# or Google Benchmark needed, and the parent's ctest lists only the parent's
# test; PROF_FREQ_INSTALL=ON installs the library alone:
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
run("${PROF_FREQ_CTEST}" --test-dir "${build}" -N)
if(NOT run_output MATCHES "\n +Test +#1: consumer\n+Total Tests: 1\n")
  message(FATAL_ERROR "${CHECK}: the parent's ctest lists more or other than its own test:\n${run_output}")
endif()
run_checked("${build}/consumer")
library_alone("${build}")

# The unit takes the parent's standard: it asks for no more than C++11.
file(READ "${build}/compile_commands.json" commands)
if(NOT commands MATCHES "\"command\": \"[^\"]* -std=[a-z+]+${STD} [^\"]*\",[ \n]*\"file\": \"[^\"]*/profiling/prof-freq\\.cc\"")
  message(FATAL_ERROR "${CHECK}: the unit was not compiled with the parent's C++${STD}:\n${commands}")
endif()

# Install rules are off when embedded; PROF_FREQ_INSTALL turns them on, for
# the library alone.
run("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
if(EXISTS "${prefix}")
  message(FATAL_ERROR "${CHECK}: an embedded build installed files")
endif()
run("${CMAKE_COMMAND}" -DPROF_FREQ_INSTALL=ON "${build}")
run("${CMAKE_COMMAND}" --build "${build}")
run("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
file(GLOB_RECURSE archive "${prefix}/*/libprof-freq.a")
if(NOT archive OR NOT EXISTS "${prefix}/include/prof-freq.h" OR EXISTS "${prefix}/bin")
  message(FATAL_ERROR "${CHECK}: PROF_FREQ_INSTALL=ON did not install the header and archive alone")
endif()
message(STATUS "${CHECK}: the parent built the library alone with C++${STD}, ran and listed only its test")
