# Builds the parent project in tests/embed, embedding this source tree by
# METHOD (subdirectory or fetchcontent), and checks that it adds the library
# alone: no tool, tests, benchmark or install rules, no GoogleTest or Google
# Benchmark looked for, and the parent's ctest lists only the parent's test.
#   cmake -DMETHOD= -DSOURCE_DIR= -DPARENT_DIR= -DCONSUMER= -DWORK_DIR= -DGENERATOR= -DC_COMPILER=
#         -DCXX_COMPILER= -DC_FLAGS= -DCXX_FLAGS= -DEXE_LINKER_FLAGS= -DTOOLCHAIN_FILE= -P check-embed.cmake
set(CHECK check-embed)
include("${CMAKE_CURRENT_LIST_DIR}/check-run.cmake")

set(build "${WORK_DIR}/build")
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")

# Google's packages are made unfindable, and the GoogleTest source tree points
# nowhere: a library-only embedding must not notice.
set(configure
    "${CMAKE_COMMAND}" -S "${PARENT_DIR}" -B "${build}" -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${C_COMPILER}"
    "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}" "-DPROF_FREQ_EMBED=${METHOD}" "-DPROF_FREQ_SOURCE_DIR=${SOURCE_DIR}"
    "-DPARENT_APP_SOURCE=${CONSUMER}" -DFETCHCONTENT_FULLY_DISCONNECTED=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON "-DPROF_FREQ_GTEST_SOURCE_DIR=${WORK_DIR}/no-googletest")
if(TOOLCHAIN_FILE)
  list(APPEND configure "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
endif()
run(${configure})
run("${CMAKE_COMMAND}" --build "${build}")

run("${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -N)
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" listed "${run_output}")
list(TRANSFORM listed REPLACE "^Test +#[0-9]+: " "")
if(NOT listed STREQUAL "parent-app")
  message(FATAL_ERROR "check-embed: the parent's ctest lists '${listed}', not its own test alone")
endif()
run("${CMAKE_CTEST_COMMAND}" --test-dir "${build}" --output-on-failure)

file(GLOB_RECURSE ours "${build}/*profile-frequency" "${build}/*-test" "${build}/*prof-freq-bench" "${build}/*gtest*.a")
if(ours)
  message(FATAL_ERROR "check-embed: the embedded project built more than its library: ${ours}")
endif()

# Install rules are off when embedded.
run("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
file(GLOB_RECURSE installed "${prefix}/*")
if(installed)
  message(FATAL_ERROR "check-embed: an embedded build installed files: ${installed}")
endif()

# PROF_FREQ_INSTALL turns them on.
run("${CMAKE_COMMAND}" -DPROF_FREQ_INSTALL=ON "${build}")
run("${CMAKE_COMMAND}" --build "${build}")
run("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
file(GLOB_RECURSE archive "${prefix}/*/libprof-freq.a")
if(NOT archive OR NOT EXISTS "${prefix}/include/prof-freq.h")
  message(FATAL_ERROR "check-embed: PROF_FREQ_INSTALL=ON did not install the header and archive")
endif()
message(STATUS "check-embed: ${METHOD}: the parent built, ran and listed only its own test")
