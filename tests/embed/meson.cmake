# Builds the Meson project in meson/ with this checkout as its CMake
# subproject, as a Meson user takes it, checks that it built the library
# alone, and runs its program:
#   cmake -DBUILD=<build-under-test.cmake> -DMESON=<meson> -DWORK_DIR= -P meson.cmake
# Meson takes the compilers and flags of the build under test, its build
# type's included, from CC, CXX, CFLAGS, CXXFLAGS and LDFLAGS.
set(CHECK embed.meson)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
set(src "${WORK_DIR}/src")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${src}/subprojects")
file(COPY "${CMAKE_CURRENT_LIST_DIR}/meson/meson.build" "${CMAKE_CURRENT_LIST_DIR}/../harness/consumer/consumer.c"
          "${PROF_FREQ_SOURCE_DIR}/tests/harness/hook.c" "${PROF_FREQ_SOURCE_DIR}/tests/harness/hook.h" DESTINATION "${src}")
file(CREATE_LINK "${PROF_FREQ_SOURCE_DIR}" "${src}/subprojects/prof-freq" SYMBOLIC)

set(ENV{CC} "${CMAKE_C_COMPILER}")
set(ENV{CXX} "${CMAKE_CXX_COMPILER}")
string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
set(ENV{CFLAGS} "${CMAKE_C_FLAGS} ${CMAKE_C_FLAGS_${config}}")
set(ENV{CXXFLAGS} "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
set(ENV{LDFLAGS} "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${config}}")
run("${MESON}" setup "${WORK_DIR}/build" "${src}")
run("${MESON}" compile -C "${WORK_DIR}/build")
# Meson configures the subproject as if it were the top: it must still add
# the library alone.
library_alone("${WORK_DIR}/build/subprojects")
run_checked("${WORK_DIR}/build/consumer")
message(STATUS "embed.meson: ${run_output}")
