# Builds the checkout with no option but the target's (the i386 toolchain
# file, when the build under test takes it), installs it into a scratch
# prefix, and requires exactly the files a user is promised, in places fixed
# here: through the toolchain file, the library in lib/i386-linux-gnu and the
# command with its page only with --component Runtime; on the host, the
# library in lib with the command and its page. Configured again with a
# builder's own CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS, it installs with
# those modes; and again with PROF_FREQ_MULTILIB, which is gone, it stops:
#   cmake -DBUILD=<build-under-test.cmake> -DWORK_DIR= -P default.cmake
set(CHECK install.default)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
set(build "${WORK_DIR}/build")

# The build under test's compilers and flags, but not its library
# directory: that is what the toolchain file, or CMake's default, decides.
# Tests off: they install nothing.
build_project("${PROF_FREQ_SOURCE_DIR}" "${build}" -UCMAKE_INSTALL_LIBDIR -DBUILD_TESTING=OFF)
set(command bin/profile-frequency share/man/man1/profile-frequency.1)
if(CMAKE_TOOLCHAIN_FILE STREQUAL "${PROF_FREQ_SOURCE_DIR}/cmake/i386-linux-gnu.cmake")
  set(libdir lib/i386-linux-gnu)
  set(by_default)
else()
  set(libdir lib)
  set(by_default ${command})
endif()
# CMake names the targets file of a build with no build type "noconfig".
string(TOLOWER "${CMAKE_BUILD_TYPE}" config)
if(config STREQUAL "")
  set(config noconfig)
endif()
set(library
    include/prof-freq.h
    ${libdir}/cmake/prof-freq/prof-freq-config-version.cmake
    ${libdir}/cmake/prof-freq/prof-freq-config.cmake
    ${libdir}/cmake/prof-freq/prof-freq-targets-${config}.cmake
    ${libdir}/cmake/prof-freq/prof-freq-targets.cmake
    ${libdir}/libprof-freq.a
    ${libdir}/pkgconfig/prof-freq.pc
    share/doc/prof-freq/LICENSE
    share/man/man3/__profile_frequency.3)

# installed(<prefix> <expected>...): installs the tree into the prefix,
# with the options given first, which must then hold exactly these files.
function(installed prefix)
  cmake_parse_arguments(PARSE_ARGV 1 install "" "" "WITH")
  run("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}" ${install_WITH})
  file(GLOB_RECURSE found RELATIVE "${prefix}" "${prefix}/*")
  list(SORT found)
  set(expected ${install_UNPARSED_ARGUMENTS})
  list(SORT expected)
  if(NOT found STREQUAL expected)
    list(JOIN found "\n  " found)
    list(JOIN expected "\n  " expected)
    message(FATAL_ERROR "${CHECK}: installed\n  ${found}\nnot\n  ${expected}")
  endif()
endfunction()
installed("${WORK_DIR}/prefix" ${library} ${by_default})
installed("${WORK_DIR}/prefix" ${library} ${command} WITH --component Runtime)
message(STATUS "${CHECK}: ${libdir} holds the library; the command comes by default only on the host")

# A builder's own directory modes, 0750, are the ones the install makes, the
# prefix's among them, under a umask that would let more through.
# The tree is configured again with them (run() hands on the list whole).
set(modes OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
list(JOIN modes "\\;" modes)
run("${CMAKE_COMMAND}" "-DCMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS=${modes}" "${build}")
set(prefix "${WORK_DIR}/builder-modes")
run(sh -c [[umask 000 && exec "$@"]] sh "${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}"
    --component Development)
none_found("with CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS 0750, these are not 0750" "${prefix}" -type d ! -perm 0750)

# PROF_FREQ_MULTILIB, deprecated in 1.5.0 and gone since, stops configure
# with a line that names what replaces it.
execute_process(COMMAND "${CMAKE_COMMAND}" -DPROF_FREQ_MULTILIB=ON "${build}" RESULT_VARIABLE status
                OUTPUT_VARIABLE said ERROR_VARIABLE said)
string(REGEX REPLACE "[ \n]+" " " said "${said}")
if(status EQUAL 0 OR NOT said MATCHES "PROF_FREQ_MULTILIB is gone: set PROF_FREQ_INSTALL_COMMAND to its opposite")
  message(FATAL_ERROR "${CHECK}: -DPROF_FREQ_MULTILIB=ON did not stop configure with its line:\n${said}")
endif()
message(STATUS "${CHECK}: a builder's modes are the install's, and PROF_FREQ_MULTILIB stops configure")
