# A CMake user's 32-bit build from the installed files alone: this 32-bit
# build's Development component installed into a scratch prefix, and the
# consumer configured afresh as the README shows it, with -m32 and the
# target's multiarch directory but no toolchain file, must take the package
# from lib/i386-linux-gnu and build a 32-bit program, which runs:
#   cmake -DBUILD=<build-under-test.cmake> -DBUILD_DIR= -DCONFIG= -DWORK_DIR= -P m32.cmake
set(CHECK install.m32-cmake)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(install "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --component Development)
if(CONFIG)
  list(APPEND install --config "${CONFIG}")
endif()
run(${install})

set(consumer "${WORK_DIR}/consumer")
run("${CMAKE_COMMAND}" -E env CFLAGS=-m32 "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/../harness/consumer" -B
    "${consumer}" -G "${CMAKE_GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}"
    "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}" -DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu
    "-DCMAKE_PREFIX_PATH=${prefix}")
load_cache("${consumer}" READ_WITH_PREFIX found_ prof-freq_DIR)
if(NOT found_prof-freq_DIR STREQUAL "${prefix}/lib/i386-linux-gnu/cmake/prof-freq")
  message(FATAL_ERROR "${CHECK}: the package was taken from '${found_prof-freq_DIR}', "
                      "not from ${prefix}/lib/i386-linux-gnu/cmake/prof-freq")
endif()
run("${CMAKE_COMMAND}" --build "${consumer}")
run("${PROF_FREQ_READELF}" -h "${consumer}/consumer")
elf_target(4 target)
if(NOT run_output MATCHES "${target}")
  message(FATAL_ERROR "${CHECK}: ${consumer}/consumer is not a 32-bit x86 program:\n${run_output}")
endif()
run_checked("${consumer}/consumer")
message(STATUS "${CHECK}: ${run_output}")
