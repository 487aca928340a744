# Builds the four Debian packages twice, the first time with the package
# build's own tests, which must have passed those listed below, and
# requires the two builds to be the same byte for byte; checks their fields
# and contents and lints them; installs them into a scratch root with a dpkg
# database of its own, checks each archive there and builds a C program of
# each target against it; runs the command of both targets:
#   cmake -DBUILD=<build-under-test.cmake> -DLINTIAN=<lintian> -DWORK_DIR=<dir> -P debian.cmake
# Nothing here installs on the machine: debian/build-packages needs no root,
# and dpkg works only in the scratch root.
set(CHECK package.debian)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
# dpkg runs ldconfig and start-stop-daemon, which a normal user's PATH lacks.
set(ENV{PATH} "$ENV{PATH}:/usr/sbin:/sbin")
set(source "${PROF_FREQ_SOURCE_DIR}")
set(root "${WORK_DIR}/root")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# The packages carry the project's version.
run(dpkg-parsechangelog -l "${source}/debian/changelog" -S Version)
string(STRIP "${run_output}" version)
if(NOT version STREQUAL PROF_FREQ_VERSION)
  message(FATAL_ERROR "${CHECK}: debian/changelog's newest version is ${version}, the project's is ${PROF_FREQ_VERSION}")
endif()

# The newest entry's date is SOURCE_DATE_EPOCH, to which dpkg-deb clamps file
# times: only a date already past makes the packages reproducible.
run(dpkg-parsechangelog -l "${source}/debian/changelog" -S Timestamp)
string(STRIP "${run_output}" stamp)
string(TIMESTAMP now "%s" UTC)
if(stamp GREATER now)
  message(FATAL_ERROR "${CHECK}: debian/changelog's newest entry is dated in the future; date it at a past time")
endif()

# Two builds, each from its own copy of the tree in its own directory (made
# by debian/build-packages), side by side; the second starts two seconds
# after the first, so that its copy's file times and its clock differ. The
# first runs the package build's own tests, as dpkg-buildpackage does by
# default; the second leaves them out, so the tests must leave the packages
# as they are. (No semicolons in the script: CMake would split it there.)
run(sh -c [[ DEB_BUILD_OPTIONS= DEB_BUILD_PROFILES= "$0" "$1/first" "$1/first/work" & first=$!
             sleep 2
             second=0
             DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck "$0" "$1/second" "$1/second/work" || second=$?
             wait "$first" && exit "$second" ]] "${source}/debian/build-packages" "${WORK_DIR}")
set(dist "${WORK_DIR}/first")

# The architectures, as debian/control states them for both packages, each
# with its multiarch triplet.
file(STRINGS "${source}/debian/control" fields REGEX "^Architecture:")
list(REMOVE_DUPLICATES fields)
list(LENGTH fields count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${CHECK}: debian/control's packages differ in their architectures: ${fields}")
endif()
string(REGEX REPLACE "^Architecture: *" "" arches "${fields}")
separate_arguments(arches UNIX_COMMAND "${arches}")
foreach(arch IN LISTS arches)
  run(dpkg-architecture "-a${arch}" -qDEB_HOST_MULTIARCH)
  string(STRIP "${run_output}" triplet_${arch})
endforeach()

# The tests debian/rules must run, written here and nowhere else, so that a
# group that loses the label build-root, which chooses them, shows as
# missing: these groups whole, and these tests of others. Each of them that
# the package build's tree of each architecture holds passed in its first
# build, as the JUnit results that CTest wrote there say (debian/rules).
set(package_build_groups stand-in kernel header)
set(package_build_tests command.options archive.symbols install.prefix)
foreach(arch IN LISTS arches)
  file(GLOB tree "${WORK_DIR}/first/work/${arch}/prof-freq-${version}/obj-*")
  run("${PROF_FREQ_CTEST}" --test-dir "${tree}" -N)
  string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" listed "${run_output}")
  list(TRANSFORM listed REPLACE "^Test +#[0-9]+: " "")
  set(expected)
  foreach(group IN LISTS package_build_groups)
    set(tests ${listed})
    list(FILTER tests INCLUDE REGEX "^${group}\\.")
    if(NOT tests)
      message(FATAL_ERROR "${CHECK}: the package build's tree for ${arch} has no ${group} test")
    endif()
    list(APPEND expected ${tests})
  endforeach()
  foreach(test IN LISTS package_build_tests)
    if(NOT test IN_LIST listed)
      message(FATAL_ERROR "${CHECK}: the package build's tree for ${arch} has no test ${test}")
    endif()
    list(APPEND expected ${test})
  endforeach()
  set(results "${tree}/build-root-results.xml")
  if(NOT EXISTS "${results}")
    message(FATAL_ERROR "${CHECK}: the package build for ${arch} left no test results (${results})")
  endif()
  file(READ "${results}" results)
  string(REGEX MATCHALL "<testcase name=\"[^\"]+\"[^>]* status=\"run\"" passed "${results}")
  list(TRANSFORM passed REPLACE "^<testcase name=\"([^\"]+)\".*$" "\\1")
  set(missing ${expected})
  if(passed)
    list(REMOVE_ITEM missing ${passed})
  endif()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "${CHECK}: the package build for ${arch} did not pass ${missing}, which debian/rules must run")
  endif()
endforeach()
list(JOIN package_build_groups ", " groups)
list(JOIN package_build_tests ", " tests)
message(STATUS "${CHECK}: the package build's own tests passed for both architectures: ${groups} whole, and ${tests}")

set(packages libprof-freq-dev profile-frequency)
set(multi_arch_libprof-freq-dev same)
set(multi_arch_profile-frequency foreign)
set(debs)
foreach(package IN LISTS packages)
  foreach(arch IN LISTS arches)
    list(APPEND debs "${package}_${version}_${arch}.deb")
  endforeach()
endforeach()
list(SORT debs)

# The same four files from each build, byte for byte.
set(differ)
foreach(build first second)
  file(GLOB built RELATIVE "${WORK_DIR}/${build}" "${WORK_DIR}/${build}/*.deb")
  list(SORT built)
  if(NOT built STREQUAL debs)
    message(FATAL_ERROR "${CHECK}: the ${build} build made '${built}', not '${debs}'")
  endif()
endforeach()
foreach(deb IN LISTS debs)
  file(SHA256 "${WORK_DIR}/first/${deb}" first)
  file(SHA256 "${WORK_DIR}/second/${deb}" second)
  if(NOT first STREQUAL second)
    list(APPEND differ "${deb}")
  endif()
endforeach()
if(differ)
  list(JOIN differ ", " differ)
  message(FATAL_ERROR "${CHECK}: two builds of the same tree differ in ${differ}")
endif()

# Each package's name, architecture and Multi-Arch, and its files, extracted
# to contents-<package>-<arch>.
foreach(package IN LISTS packages)
  foreach(arch IN LISTS arches)
    set(deb "${dist}/${package}_${version}_${arch}.deb")
    run(dpkg-deb --field "${deb}" Package Architecture Multi-Arch)
    if(NOT run_output STREQUAL "Package: ${package}\nArchitecture: ${arch}\nMulti-Arch: ${multi_arch_${package}}\n")
      message(FATAL_ERROR "${CHECK}: ${deb} has the wrong fields:\n${run_output}")
    endif()
    run(dpkg-deb --extract "${deb}" "${WORK_DIR}/contents-${package}-${arch}")
  endforeach()
endforeach()

# The command and its page in one package, the library in the other.
foreach(arch IN LISTS arches)
  set(dev "${WORK_DIR}/contents-libprof-freq-dev-${arch}")
  set(command "${WORK_DIR}/contents-profile-frequency-${arch}")
  if(EXISTS "${dev}/usr/bin" OR NOT EXISTS "${dev}/usr/lib/${triplet_${arch}}/libprof-freq.a")
    message(FATAL_ERROR "${CHECK}: libprof-freq-dev for ${arch} holds the command or lacks the library")
  endif()
  if(EXISTS "${command}/usr/lib" OR NOT EXISTS "${command}/usr/share/man/man1/profile-frequency.1.gz")
    message(FATAL_ERROR "${CHECK}: profile-frequency for ${arch} holds the library or lacks its manual page")
  endif()
  # The C library and the C++ run time of the command's own architecture,
  # never libc6-i386 or lib32stdc++6, the amd64 packages of the -m32
  # multilib.
  run(dpkg-deb --field "${dist}/profile-frequency_${version}_${arch}.deb" Depends)
  string(STRIP "${run_output}" depends)
  set(versioned "\\(>= [0-9.]+\\)")
  if(NOT depends MATCHES "^libc6 ${versioned}, libgcc-s1 ${versioned}, libstdc\\+\\+6 ${versioned}$")
    message(FATAL_ERROR "${CHECK}: profile-frequency for ${arch} depends on '${depends}', "
                        "not on libc6, libgcc-s1 and libstdc++6 alone")
  endif()
endforeach()

# Lint clean, each of the four, down to lintian's informational tags.
list(TRANSFORM debs PREPEND "${dist}/" OUTPUT_VARIABLE deb_paths)
run("${LINTIAN}" --display-info --fail-on error,warning,info ${deb_paths})

# Every file the two -dev packages share is the same, as Multi-Arch: same needs.
set(amd64 "${WORK_DIR}/contents-libprof-freq-dev-amd64")
set(i386 "${WORK_DIR}/contents-libprof-freq-dev-i386")
file(GLOB_RECURSE shared RELATIVE "${amd64}" "${amd64}/*")
foreach(file IN LISTS shared)
  if(EXISTS "${i386}/${file}")
    file(SHA256 "${amd64}/${file}" a)
    file(SHA256 "${i386}/${file}" b)
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "${CHECK}: ${file} differs between the two -dev packages")
    endif()
  endif()
endforeach()

# The copyright file carries LICENSE's own text.
file(READ "${source}/LICENSE" license)
string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" license "${license}")
file(READ "${source}/debian/copyright" copyright)
string(REGEX REPLACE "^.*\nLicense: Expat\n" "" copyright "${copyright}")
string(REGEX REPLACE "\n \\.\n" "\n\n" copyright "${copyright}")
string(REGEX REPLACE "(^|\n) " "\\1" copyright "${copyright}")
if(NOT copyright STREQUAL license)
  message(FATAL_ERROR "${CHECK}: debian/copyright does not carry the text of LICENSE")
endif()

# A dpkg database of its own: nothing touches the machine's. Both -dev
# packages side by side, and the amd64 command, whose C library is not in
# this root, nor the development files the -dev packages depend on (hence
# --force-depends).
file(MAKE_DIRECTORY "${root}/var/lib/dpkg/info" "${root}/var/lib/dpkg/updates")
file(TOUCH "${root}/var/lib/dpkg/status")
set(dpkg dpkg "--root=${root}" --log=/dev/null --force-not-root)
run(${dpkg} --add-architecture i386)
run(${dpkg} --install --force-depends "${dist}/libprof-freq-dev_${version}_amd64.deb"
    "${dist}/libprof-freq-dev_${version}_i386.deb")
run(${dpkg} --install --force-depends "${dist}/profile-frequency_${version}_amd64.deb")
run(dpkg-query "--admindir=${root}/var/lib/dpkg" -W -f=\${Package}:\${Architecture}\ \${Status}\\n)
foreach(installed libprof-freq-dev:amd64 libprof-freq-dev:i386 profile-frequency:amd64)
  if(NOT run_output MATCHES "(^|\n)${installed} install ok installed\n")
    message(FATAL_ERROR "${CHECK}: ${installed} is not installed in the scratch root:\n${run_output}")
  endif()
endforeach()

# The command of each target is an ELF program of that target and prints a
# rate: the amd64 one as installed, the i386 one as extracted, since the two
# share a path.
elf_target(8 elf_amd64)
elf_target(4 elf_i386)
set(command_amd64 "${root}/usr/bin/profile-frequency")
set(command_i386 "${WORK_DIR}/contents-profile-frequency-i386/usr/bin/profile-frequency")
foreach(arch IN LISTS arches)
  run("${PROF_FREQ_READELF}" -h "${command_${arch}}")
  if(NOT run_output MATCHES "${elf_${arch}}")
    message(FATAL_ERROR "${CHECK}: ${command_${arch}} is not an ${arch} program:\n${run_output}")
  endif()
  run_checked("${command_${arch}}")
  if(NOT run_output MATCHES "^profiling frequency: (0 Hz \\(no usable interval\\)|[1-9][0-9]* Hz)\n$")
    message(FATAL_ERROR "${CHECK}: the ${arch} command printed '${run_output}'")
  endif()
  string(STRIP "${run_output}" printed)
  message(STATUS "${CHECK}: the ${arch} command: ${printed}")
endforeach()

# Each target's archive, checked and linked as the build under test would,
# with the other target's CMake package refused; for i386, that build made
# 32-bit through the project's toolchain file, which puts -m32 in the flags
# of every project built; the one command line that the consumer check
# writes itself takes it here.
set(build_amd64 "${BUILD}")
set(build_i386 "${WORK_DIR}/build-i386.cmake")
set(toolchain "${source}/cmake/i386-linux-gnu.cmake")
file(WRITE "${build_i386}" "include([==[${BUILD}]==])\n"
                           "set(CMAKE_TOOLCHAIN_FILE [==[${toolchain}]==] CACHE FILEPATH \"\" FORCE)\n"
                           "set(PROF_FREQ_POINTER_SIZE 4 CACHE INTERNAL \"\")\n"
                           "set(PROF_FREQ_C_FLAGS [==[-m32 ${PROF_FREQ_C_FLAGS}]==] CACHE INTERNAL \"\")\n"
                           "set(PROF_FREQ_EXE_LINKER_FLAGS [==[-m32 ${PROF_FREQ_EXE_LINKER_FLAGS}]==] CACHE INTERNAL \"\")\n")
# The other target's CMake package must refuse each target's projects.
foreach(arch IN LISTS arches)
  set(others ${arches})
  list(REMOVE_ITEM others ${arch})
  list(GET others 0 other)
  set(libdir "lib/${triplet_${arch}}")
  set(other "${root}/usr/lib/${triplet_${other}}/cmake/prof-freq")
  run("${CMAKE_COMMAND}" "-DBUILD=${build_${arch}}" "-DARCHIVE=${root}/usr/${libdir}/libprof-freq.a"
      "-DWORK_DIR=${WORK_DIR}/symbols-${arch}" -P "${CMAKE_CURRENT_LIST_DIR}/../harness/symbols.cmake")
  run("${CMAKE_COMMAND}" "-DBUILD=${build_${arch}}" "-DPREFIX=${root}/usr" "-DLIBDIR=${libdir}"
      "-DOTHER_WIDTH=${other}" "-DWORK_DIR=${WORK_DIR}/consumer-${arch}" -P
      "${CMAKE_CURRENT_LIST_DIR}/../harness/consumer.cmake")
endforeach()
message(STATUS "${CHECK}: two builds alike byte for byte; four packages lint clean, install side by side, "
               "serve C programs of both targets, refuse projects of the other width, and carry a command "
               "that runs")
