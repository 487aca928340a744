# Builds the C program consumer/ against an installed prefix through
# find_package, in a C project and in one that enables C++ too, both linking
# with the C driver, and through pkg-config, whose module carries the
# project's version, and runs each; then examples/app.c, the README's, both ways:
#   cmake -DBUILD=<build-under-test.cmake> -DPREFIX= -DLIBDIR= [-DOTHER_WIDTH=<package dir>] -DWORK_DIR=
#         -P consumer.cmake
# LIBDIR is the prefix's library directory (lib, lib/i386-linux-gnu, ...).
# OTHER_WIDTH is the directory of the other target's CMake package, which the
# project's find_package must refuse.
set(CHECK consumer)
include("${CMAKE_CURRENT_LIST_DIR}/check-script.cmake")
set(consumer "${CMAKE_CURRENT_LIST_DIR}/consumer")
file(REMOVE_RECURSE "${WORK_DIR}")

# Runs a built program and refuses one that pulled in the C++ run time.
function(check_consumer program)
  run_checked("${program}")
  message(STATUS "${run_output}")
  run("${PROF_FREQ_READELF}" -d "${program}")
  if(run_output MATCHES "libstdc\\+\\+")
    message(FATAL_ERROR "${CHECK}: ${program} links the C++ run time")
  endif()
endfunction()

# link_language(<tree> <variable>): the language whose driver links the
# consumer, as CMake's file API (codemodel-v2) answers it for the tree.
function(link_language tree variable)
  file(GLOB index "${tree}/.cmake/api/v1/reply/index-*.json")
  if(NOT index)
    message(FATAL_ERROR "${CHECK}: CMake's file API gave no reply in ${tree}")
  endif()
  file(READ "${index}" json)
  string(JSON file GET "${json}" reply codemodel-v2 jsonFile)
  file(READ "${tree}/.cmake/api/v1/reply/${file}" json)
  string(JSON last LENGTH "${json}" configurations 0 targets)
  math(EXPR last "${last} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${json}" configurations 0 targets ${i} name)
    if(name STREQUAL "consumer")
      string(JSON file GET "${json}" configurations 0 targets ${i} jsonFile)
      file(READ "${tree}/.cmake/api/v1/reply/${file}" json)
      string(JSON language GET "${json}" link language)
      set(${variable} "${language}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${CHECK}: CMake's file API knows no target consumer in ${tree}")
endfunction()

# The archive holds C++ compiled without its run time: a C program links it
# with the C driver, whether its project enables C++ or not.
foreach(project c c-and-c++)
  set(tree "${WORK_DIR}/cmake-${project}")
  file(WRITE "${tree}/.cmake/api/v1/query/codemodel-v2" "")
  set(cxx OFF)
  if(project STREQUAL "c-and-c++")
    set(cxx ON)
  endif()
  build_project("${consumer}" "${tree}" "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DCONSUMER_CXX=${cxx}")
  link_language("${tree}" language)
  if(NOT language STREQUAL "C")
    message(FATAL_ERROR "${CHECK}: in the ${project} project, the package links a C program with the ${language} "
                        "driver")
  endif()
  check_consumer("${tree}/consumer")
endforeach()

# The other target's package, the one place the project may look, is
# refused at find_package by its version file, which names its width, before
# any link could fail on it.
if(OTHER_WIDTH)
  if(PROF_FREQ_POINTER_SIZE EQUAL 8)
    set(width 32bit)
  else()
    set(width 64bit)
  endif()
  try_build("${consumer}" "${WORK_DIR}/other-width" "-Dprof-freq_DIR=${OTHER_WIDTH}"
            -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF
            -DCMAKE_FIND_USE_CMAKE_ENVIRONMENT_PATH=OFF -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
  string(REGEX REPLACE "[ \n]+" " " said "${build_output}")
  if(build_status EQUAL 0 OR NOT said MATCHES "prof-freq-config.cmake, version: ${PROF_FREQ_VERSION} \\(${width}\\)")
    message(FATAL_ERROR "${CHECK}: find_package did not refuse the ${width} package in ${OTHER_WIDTH} "
                        "(${build_status}):\n${build_output}")
  endif()
  message(STATUS "${CHECK}: find_package refuses the ${width} package")
endif()

# pkg-config, seeing only the prefix's modules, on the command line a user
# types, with the build's own flags.
set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
run("${PROF_FREQ_PKG_CONFIG}" --cflags --libs prof-freq)
separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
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
set(harness "${CMAKE_CURRENT_LIST_DIR}")
run("${CMAKE_C_COMPILER}" ${c_flags} "-I${harness}" "${consumer}/consumer.c" "${harness}/hook.c" ${pc_flags} -o
    "${WORK_DIR}/pkg-config-consumer")
check_consumer("${WORK_DIR}/pkg-config-consumer")

# The README's program, examples/app.c, a user's build of it as it stands:
# through find_package in examples/CMakeLists.txt, and through the module's
# flags, which must make the link fail on the symbol the header refers to
# when the module's Libs: is empty.
set(examples "${PROF_FREQ_SOURCE_DIR}/examples")
build_project("${examples}" "${WORK_DIR}/examples" "-DCMAKE_PREFIX_PATH=${PREFIX}")
set(app_programs "${WORK_DIR}/examples/app")
set(modules "${PREFIX}/${LIBDIR}/pkgconfig")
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
