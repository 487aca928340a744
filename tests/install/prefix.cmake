# Installs this build into a scratch prefix and checks what it installed,
# component by component, then serves a C program from it (consumer.cmake):
#   cmake -DBUILD=<build-under-test.cmake> -DBUILD_DIR= -DCONFIG= -DPREFIX= [-DCOMMAND=ON] [-DINSTALL_COMMAND=OFF]
#         -P prefix.cmake
set(CHECK install.prefix)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
if(NOT DEFINED INSTALL_COMMAND)
  set(INSTALL_COMMAND ON)
endif()
set(libdir "${CMAKE_INSTALL_LIBDIR}")
set(install_tree "${CMAKE_COMMAND}" --install "${BUILD_DIR}")
if(CONFIG)
  list(APPEND install_tree --config "${CONFIG}")
endif()
set(install ${install_tree} --prefix "${PREFIX}")
file(REMOVE_RECURSE "${PREFIX}")

# modes(<variable>): what differs from the expected modes in the prefix:
# directories the install made 0755, files 0644 but the command 0755, and the
# directories that were there before, the prefix and its share/, as they were.
function(modes variable)
  run(find "${PREFIX}" -mindepth 1 ( -path "${PREFIX}/share" ! -perm 0750 ) -o
      ( -type d ! -path "${PREFIX}/share" ! -perm 0755 ) -o ( -type f ! -path "${PREFIX}/bin/*" ! -perm 0644 ) -o
      ( -path "${PREFIX}/bin/*" ! -perm 0755 ))
  set(wrong "${run_output}")
  run(find "${PREFIX}" -maxdepth 0 ! -perm 0700)
  set(${variable} "${wrong}${run_output}" PARENT_SCOPE)
endfunction()

# The library's component alone, under the strictest umask, into a prefix
# already there: every directory it makes still comes out 0755.
file(MAKE_DIRECTORY "${PREFIX}/share")
file(CHMOD "${PREFIX}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(CHMOD "${PREFIX}/share" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
run(sh -c [[umask 077 && exec "$@"]] sh ${install} --component Development)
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
modes(wrong)
if(wrong)
  message(FATAL_ERROR "${CHECK}: under umask 077 these have the wrong mode:\n${wrong}")
endif()

# A staged install, as a packager makes one, under the strictest umask: the
# relative DESTDIR is taken from the working directory, and every directory
# the install makes there, the stage itself among them, comes out 0755.
set(staging "${PREFIX}-staging")
file(REMOVE_RECURSE "${staging}")
file(MAKE_DIRECTORY "${staging}")
run(sh -c [[umask 077 && cd "$0" && DESTDIR=stage exec "$@"]] "${staging}" ${install_tree} --prefix /usr/local)
if(NOT EXISTS "${staging}/stage/usr/local/include/prof-freq.h")
  message(FATAL_ERROR "${CHECK}: DESTDIR=stage did not install into ${staging}/stage")
endif()
run(find "${staging}/stage" -type d ! -perm 0755)
if(run_output)
  message(FATAL_ERROR "${CHECK}: under umask 077 the staged install made these directories, not 0755:\n${run_output}")
endif()
file(REMOVE_RECURSE "${staging}")

# As root, a user's pkg-config finds the module that an install under umask
# 077 made, in a scratch prefix of the temporary directory, where the
# temporary directory lets other users in.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  run(mktemp -d)
  string(STRIP "${run_output}" scratch)
  file(CHMOD "${scratch}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
             WORLD_READ WORLD_EXECUTE)
  set(nobody setpriv --reuid=nobody --regid=nogroup --clear-groups)
  execute_process(COMMAND ${nobody} test -d "${scratch}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(STATUS "${CHECK}: the user nobody cannot reach ${scratch}, so its pkg-config is not tried")
    file(REMOVE_RECURSE "${scratch}")
  else()
    run(sh -c [[umask 077 && exec "$@"]] sh ${install} --prefix "${scratch}/prefix" --component Development)
    execute_process(
      COMMAND ${nobody} env "PKG_CONFIG_LIBDIR=${scratch}/prefix/${libdir}/pkgconfig" "${PROF_FREQ_PKG_CONFIG}"
              --cflags --libs prof-freq
      RESULT_VARIABLE status
      OUTPUT_VARIABLE out
      ERROR_VARIABLE out)
    file(REMOVE_RECURSE "${scratch}")
    if(NOT status EQUAL 0 OR NOT out MATCHES "-lprof-freq")
      message(FATAL_ERROR "${CHECK}: the user nobody's pkg-config does not find the module (${status}):\n${out}")
    endif()
    message(STATUS "${CHECK}: the user nobody's pkg-config finds the module: ${out}")
  endif()
endif()

# The whole install, under the loosest umask. A build through the i386
# toolchain file leaves the host's command in place, and installs its own only
# as --component Runtime.
set(loose sh -c [[umask 000 && exec "$@"]] sh)
if(COMMAND)
  run(${loose} ${install})
  if(NOT INSTALL_COMMAND)
    if(EXISTS "${PREFIX}/bin")
      message(FATAL_ERROR "${CHECK}: a build through the i386 toolchain file installed its command by default")
    endif()
    run(${loose} ${install} --component Runtime)
  endif()
  foreach(file bin/profile-frequency share/man/man1/profile-frequency.1)
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "${CHECK}: ${file} was not installed")
    endif()
  endforeach()
  run_checked("${PREFIX}/bin/profile-frequency")
  if(NOT run_output MATCHES "^profiling frequency: [0-9]+ Hz")
    message(FATAL_ERROR "${CHECK}: the installed command printed '${run_output}'")
  endif()
endif()
modes(wrong)
if(wrong)
  message(FATAL_ERROR "${CHECK}: under umask 000 these have the wrong mode:\n${wrong}")
endif()

run("${CMAKE_COMMAND}" "-DBUILD=${BUILD}" "-DPREFIX=${PREFIX}" "-DLIBDIR=${libdir}" "-DWORK_DIR=${PREFIX}-consumer" -P
    "${CMAKE_CURRENT_LIST_DIR}/../harness/consumer.cmake")
message(STATUS "${run_output}")
