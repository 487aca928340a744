# Builds the C program consumer/ against an installed prefix through
# find_package, in a C project and in one that enables C++ too, both linking
# with the C driver, and runs each; requires find_package to refuse an older
# major version, and the other target's package; checks that the pkg-config
# module carries the project's version; then examples/app.c, the README's,
# both ways:
#   cmake -DBUILD=<build-under-test.cmake> -DPREFIX= -DLIBDIR= [-DOTHER_WIDTH=<package dir>] -DWORK_DIR=
#         -P consumer.cmake
# LIBDIR is the prefix's library directory (lib, lib/i386-linux-gnu, ...).
# OTHER_WIDTH is the directory of the other target's CMake package.
set(CHECK consumer)
include("${CMAKE_CURRENT_LIST_DIR}/check-script.cmake")
set(consumer "${CMAKE_CURRENT_LIST_DIR}/consumer")
file(REMOVE_RECURSE "${WORK_DIR}")

# find_package's cases, one a row, <name>|<expected>|<option>|...: expected
# is PASS, or what find_package must say as it refuses the package, named by
# its version file. The prefix, or the other target's package directory, is
# the one place the project may look. On 32-bit x86, the README's 32-bit
# CMake line, -m32 with the target's multiarch directory and no toolchain
# file, takes the package from lib/i386-linux-gnu. The other target's package
# is refused by its width, before any link could fail on it.
set(refused "prof-freq-config.cmake, version: ${PROF_FREQ_VERSION}")
set(cases "c|PASS|-DCONSUMER_CXX=OFF" "c-and-c++|PASS|-DCONSUMER_CXX=ON" "older-major|${refused}|-DCONSUMER_VERSION=0.9")
if(LIBDIR STREQUAL "lib/i386-linux-gnu")
  list(APPEND cases "m32-cmake|PASS|-DCMAKE_TOOLCHAIN_FILE=|-DCMAKE_C_FLAGS=-m32|-DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu")
endif()
set(width 64bit)
if(PROF_FREQ_POINTER_SIZE EQUAL 8)
  set(width 32bit)
endif()
if(OTHER_WIDTH)
  list(APPEND cases "other-width|${refused} .${width}.|-Dprof-freq_DIR=${OTHER_WIDTH}|-DCMAKE_PREFIX_PATH=")
endif()
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(POP_FRONT case name expected)
  try_build("${consumer}" "${WORK_DIR}/cmake-${name}" "-DCMAKE_PREFIX_PATH=${PREFIX}"
            -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF
            -DCMAKE_FIND_USE_CMAKE_ENVIRONMENT_PATH=OFF -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF ${case})
  string(REGEX REPLACE "[ \n]+" " " said "${build_output}")
  if(expected STREQUAL "PASS" AND build_status EQUAL 0)
    run_checked("${WORK_DIR}/cmake-${name}/consumer")
    message(STATUS "${run_output}")
  elseif(expected STREQUAL "PASS" OR build_status EQUAL 0 OR NOT said MATCHES "${expected}")
    message(FATAL_ERROR "${CHECK}: find_package's case ${name}: expected ${expected}, got (${build_status}):\n"
                        "${build_output}")
  endif()
endforeach()

# pkg-config, seeing only the prefix's modules; app.c, below, builds through
# it.
set(modules "${PREFIX}/${LIBDIR}/pkgconfig")
set(ENV{PKG_CONFIG_LIBDIR} "${modules}")
unset(ENV{PKG_CONFIG_PATH})
# The module's version is the project's: at least it, and not the next.
string(REGEX REPLACE "[0-9]+$" "" next "${PROF_FREQ_VERSION}")
string(REGEX MATCH "[0-9]+$" patch "${PROF_FREQ_VERSION}")
math(EXPR patch "${patch} + 1")
string(APPEND next "${patch}")
run("${PROF_FREQ_PKG_CONFIG}" "--atleast-version=${PROF_FREQ_VERSION}" prof-freq)
execute_process(COMMAND "${PROF_FREQ_PKG_CONFIG}" "--atleast-version=${next}" prof-freq RESULT_VARIABLE status)
if(status EQUAL 0)
  message(FATAL_ERROR "${CHECK}: the module prof-freq is at least version ${next}, "
                      "not the project's ${PROF_FREQ_VERSION}")
endif()
separate_arguments(c_flags UNIX_COMMAND "${PROF_FREQ_C_FLAGS} ${PROF_FREQ_EXE_LINKER_FLAGS}")

# The README's program, examples/app.c, a user's build of it as it stands:
# through find_package in examples/CMakeLists.txt, and through the module's
# flags, which must make the link fail on the symbol the header refers to
# when the module's Libs: is empty.
set(examples "${PROF_FREQ_SOURCE_DIR}/examples")
build_project("${examples}" "${WORK_DIR}/examples" "-DCMAKE_PREFIX_PATH=${PREFIX}")
set(app_programs "${WORK_DIR}/examples/app")
file(READ "${modules}/prof-freq.pc" module)
string(REPLACE "\${pcfiledir}" "${modules}" module "${module}")
string(REGEX REPLACE "\nLibs:[^\n]*" "\nLibs:" module "${module}")
file(WRITE "${WORK_DIR}/no-libs/prof-freq.pc" "${module}")
foreach(case modules no-libs)
  set(app "${WORK_DIR}/pkg-config-app-${case}")
  if(case STREQUAL "modules")
    set(ENV{PKG_CONFIG_LIBDIR} "${modules}")
  else()
    set(ENV{PKG_CONFIG_LIBDIR} "${WORK_DIR}/no-libs")
  endif()
  run("${PROF_FREQ_PKG_CONFIG}" --cflags --libs prof-freq)
  separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
  execute_process(COMMAND "${CMAKE_C_COMPILER}" ${c_flags} "${examples}/app.c" ${pc_flags} -o "${app}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(case STREQUAL "modules")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${CHECK}: app.c failed to build with the module's flags (${status}):\n${out}")
    endif()
    list(APPEND app_programs "${app}")
  elseif(status EQUAL 0 OR NOT out MATCHES "undefined[^\n]*__profile_frequency_needs_lprof_freq")
    message(FATAL_ERROR "${CHECK}: with no Libs:, app.c's build did not fail on "
                        "__profile_frequency_needs_lprof_freq (${status}):\n${out}")
  endif()
endforeach()
foreach(app IN LISTS app_programs)
  run_checked("${app}")
  if(NOT run_output MATCHES "^-?[0-9]+ Hz\n$")
    message(FATAL_ERROR "${CHECK}: ${app} printed '${run_output}', not one line 'N Hz'")
  endif()
endforeach()
message(STATUS "consumer: ${PREFIX} serves C programs through find_package, with the C driver, and pkg-config, "
               "version ${PROF_FREQ_VERSION}; examples/app.c builds through both, and fails to link with "
               "no Libs:")
