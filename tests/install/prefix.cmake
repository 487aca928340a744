# Installs this build into a scratch prefix, component by component, checks
# the modes of what it installed, and serves C programs from the Development
# component alone (harness/consumer.cmake):
#   cmake -DBUILD=<build-under-test.cmake> -DBUILD_DIR= -DCONFIG= -DPREFIX= [-DCOMMAND=ON] -P prefix.cmake
set(CHECK install.prefix)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
set(install_tree "${CMAKE_COMMAND}" --install "${BUILD_DIR}")
if(CONFIG)
  list(APPEND install_tree --config "${CONFIG}")
endif()
set(install ${install_tree} --prefix "${PREFIX}")
set(strict sh -c [[umask 077 && exec "$@"]] sh)
file(REMOVE_RECURSE "${PREFIX}")

# modes(<umask>): directories the install made 0755, files 0644 but the
# command 0755, and those that were there before, the prefix and its share/,
# as they were.
function(modes umask)
  none_found("under umask ${umask}, these have the wrong mode" "${PREFIX}" ( -path "${PREFIX}" ! -perm 0700 ) -o
             ( -path "${PREFIX}/share" ! -perm 0750 ) -o ( -type d ! -path "${PREFIX}" ! -path "${PREFIX}/share"
             ! -perm 0755 ) -o ( -type f ! -path "${PREFIX}/bin/*" ! -perm 0644 ) -o ( -path "${PREFIX}/bin/*" ! -perm 0755 ))
endfunction()

# The library's component alone, under the strictest umask, into a prefix
# already there; it serves C programs, and holds no command.
file(MAKE_DIRECTORY "${PREFIX}/share")
file(CHMOD "${PREFIX}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(CHMOD "${PREFIX}/share" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
run(${strict} ${install} --component Development)
if(EXISTS "${PREFIX}/bin" OR EXISTS "${PREFIX}/share/man/man1")
  message(FATAL_ERROR "${CHECK}: the Development component installed the command")
endif()
modes(077)
run("${CMAKE_COMMAND}" "-DBUILD=${BUILD}" "-DPREFIX=${PREFIX}" "-DLIBDIR=${CMAKE_INSTALL_LIBDIR}"
    "-DWORK_DIR=${PREFIX}-consumer" -P "${CMAKE_CURRENT_LIST_DIR}/../harness/consumer.cmake")
message(STATUS "${run_output}")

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
none_found("under umask 077 the staged install made these directories, not 0755" "${staging}/stage" -type d ! -perm 0755)

# As root, the user nobody's pkg-config finds the module that an install
# under umask 077 made, in a scratch prefix of the temporary directory, where
# the temporary directory lets other users in.
set(nobody setpriv --reuid=nobody --regid=nogroup --clear-groups)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid)
run(mktemp -d)
string(STRIP "${run_output}" scratch)
file(CHMOD "${scratch}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
           WORLD_EXECUTE)
execute_process(COMMAND ${nobody} test -d "${scratch}" RESULT_VARIABLE status)
if(uid EQUAL 0 AND status EQUAL 0)
  run(${strict} ${install_tree} --prefix "${scratch}/prefix" --component Development)
  execute_process(COMMAND ${nobody} env "PKG_CONFIG_LIBDIR=${scratch}/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig"
                          "${PROF_FREQ_PKG_CONFIG}" --cflags --libs prof-freq RESULT_VARIABLE status OUTPUT_VARIABLE out
                          ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT out MATCHES "-lprof-freq")
    file(REMOVE_RECURSE "${scratch}")
    message(FATAL_ERROR "${CHECK}: the user nobody's pkg-config does not find the module (${status}):\n${out}")
  endif()
  message(STATUS "${CHECK}: the user nobody's pkg-config finds the module: ${out}")
endif()
file(REMOVE_RECURSE "${scratch}")

# The whole install, under the loosest umask, and the command with its page,
# which a build through the i386 toolchain file installs only as
# --component Runtime.
set(loose sh -c [[umask 000 && exec "$@"]] sh ${install})
run(${loose})
if(COMMAND)
  run(${loose} --component Runtime)
  run_checked("${PREFIX}/bin/profile-frequency")
  if(NOT run_output MATCHES "^profiling frequency: [0-9]+ Hz" OR NOT EXISTS "${PREFIX}/share/man/man1/profile-frequency.1")
    message(FATAL_ERROR "${CHECK}: the installed command printed '${run_output}', or came without its page")
  endif()
endif()
modes(000)
