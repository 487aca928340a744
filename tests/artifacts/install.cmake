# Installs a build tree into a scratch prefix, checks what it installed, and
# builds a C program against it twice, through find_package and through
# pkg-config, then runs both:
#   cmake -DBUILD=<build-under-test.cmake> -DBUILD_DIR= -DPREFIX= [-DTOOL=ON] [-DMULTILIB=ON] -P install.cmake
# With -DINSTALLED=ON, PREFIX already holds an installed copy (a package's),
# LIBDIR names its library directory, and only the programs are built.
set(CHECK install)
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
set(consumer "${CMAKE_CURRENT_LIST_DIR}/consumer")
if(NOT LIBDIR)
  set(LIBDIR "${CMAKE_INSTALL_LIBDIR}")
endif()

# Runs a built program and refuses one that pulled in the C++ run time.
function(check_consumer program)
  run_ours("${program}")
  message(STATUS "${run_output}")
  run("${PROF_FREQ_READELF}" -d "${program}")
  if(run_output MATCHES "libstdc\\+\\+")
    message(FATAL_ERROR "install: ${program} links the C++ run time")
  endif()
endfunction()

if(NOT INSTALLED)
  file(REMOVE_RECURSE "${PREFIX}")
  # The library's component alone, under the loosest umask: every directory
  # still comes out 0755.
  run(sh -c [[umask 000 && exec "$@"]] sh "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component
      Development)
  set(expected include/prof-freq.h "${LIBDIR}/libprof-freq.a" "${LIBDIR}/cmake/prof-freq/prof-freq-config.cmake"
               "${LIBDIR}/cmake/prof-freq/prof-freq-config-version.cmake" "${LIBDIR}/pkgconfig/prof-freq.pc"
               share/man/man3/__profile_frequency.3 share/doc/prof-freq/LICENSE)
  foreach(file IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "install: ${file} was not installed")
    endif()
  endforeach()
  if(EXISTS "${PREFIX}/bin" OR EXISTS "${PREFIX}/share/man/man1")
    message(FATAL_ERROR "install: the Development component installed the command")
  endif()
  run(find "${PREFIX}" -type d ! -perm 0755)
  if(run_output)
    message(FATAL_ERROR "install: under umask 000 these directories are not 0755:\n${run_output}")
  endif()

  # The whole install. A build through the i386 toolchain file leaves the
  # host's command in place, and installs its own only as --component Runtime.
  if(TOOL)
    run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")
    if(MULTILIB)
      if(EXISTS "${PREFIX}/bin")
        message(FATAL_ERROR "install: a build through the i386 toolchain file installed its command by default")
      endif()
      run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component Runtime)
    endif()
    foreach(file bin/profile-frequency share/man/man1/profile-frequency.1)
      if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "install: ${file} was not installed")
      endif()
    endforeach()
    run_ours("${PREFIX}/bin/profile-frequency")
    if(NOT run_output MATCHES "^profiling frequency: [0-9]+ Hz")
      message(FATAL_ERROR "install: the installed command printed '${run_output}'")
    endif()
  endif()
endif()

if(NOT WORK_DIR)
  set(WORK_DIR "${PREFIX}")
endif()
configure("${consumer}" "${WORK_DIR}-cmake" "-DCMAKE_PREFIX_PATH=${PREFIX}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}-cmake")
check_consumer("${WORK_DIR}-cmake/consumer")

# pkg-config, seeing only the prefix's modules.
set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
run("${PROF_FREQ_PKG_CONFIG}" --cflags --libs prof-freq)
separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
separate_arguments(c_flags UNIX_COMMAND "${CMAKE_C_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
run("${CMAKE_C_COMPILER}" ${c_flags} "${consumer}/consumer.c" ${pc_flags} -o "${WORK_DIR}-pkg-config-consumer")
check_consumer("${WORK_DIR}-pkg-config-consumer")
