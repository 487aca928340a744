# Installs this build into a scratch prefix and checks what it installed,
# component by component, then serves a C program from it (consumer.cmake):
#   cmake -DBUILD=<build-under-test.cmake> -DBUILD_DIR= -DCONFIG= -DPREFIX= [-DCOMMAND=ON] [-DMULTILIB=ON]
#         -P prefix.cmake
set(CHECK install.prefix)
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
set(libdir "${CMAKE_INSTALL_LIBDIR}")
set(install "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")
if(CONFIG)
  list(APPEND install --config "${CONFIG}")
endif()
file(REMOVE_RECURSE "${PREFIX}")

# The library's component alone, under the loosest umask: every directory
# still comes out 0755.
run(sh -c [[umask 000 && exec "$@"]] sh ${install} --component Development)
set(expected include/prof-freq.h "${libdir}/libprof-freq.a" "${libdir}/cmake/prof-freq/prof-freq-config.cmake"
             "${libdir}/cmake/prof-freq/prof-freq-config-version.cmake" "${libdir}/pkgconfig/prof-freq.pc"
             share/man/man3/__profile_frequency.3 share/doc/prof-freq/LICENSE)
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "${CHECK}: ${file} was not installed")
  endif()
endforeach()
if(EXISTS "${PREFIX}/bin" OR EXISTS "${PREFIX}/share/man/man1")
  message(FATAL_ERROR "${CHECK}: the Development component installed the command")
endif()
run(find "${PREFIX}" -type d ! -perm 0755)
if(run_output)
  message(FATAL_ERROR "${CHECK}: under umask 000 these directories are not 0755:\n${run_output}")
endif()

# The whole install. A build through the i386 toolchain file leaves the
# host's command in place, and installs its own only as --component Runtime.
if(COMMAND)
  run(${install})
  if(MULTILIB)
    if(EXISTS "${PREFIX}/bin")
      message(FATAL_ERROR "${CHECK}: a build through the i386 toolchain file installed its command by default")
    endif()
    run(${install} --component Runtime)
  endif()
  foreach(file bin/profile-frequency share/man/man1/profile-frequency.1)
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "${CHECK}: ${file} was not installed")
    endif()
  endforeach()
  run_ours("${PREFIX}/bin/profile-frequency")
  if(NOT run_output MATCHES "^profiling frequency: [0-9]+ Hz")
    message(FATAL_ERROR "${CHECK}: the installed command printed '${run_output}'")
  endif()
endif()

run("${CMAKE_COMMAND}" "-DBUILD=${BUILD}" "-DPREFIX=${PREFIX}" "-DLIBDIR=${libdir}" "-DWORK_DIR=${PREFIX}-consumer" -P
    "${CMAKE_CURRENT_LIST_DIR}/../common/consumer.cmake")
message(STATUS "${run_output}")
