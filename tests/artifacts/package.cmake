# Builds both Debian packages with scripts/package, lints them, installs them
# side by side with dpkg into a scratch root, and builds and runs a C program
# of each target against that root through find_package and pkg-config.
#   cmake -DSOURCE_DIR= -DWORK_DIR= -DGENERATOR= -DC_COMPILER= -DPKG_CONFIG= -DREADELF= -DNM= -DLINTIAN=
#         -P check-package.cmake
set(CHECK check-package)
include("${CMAKE_CURRENT_LIST_DIR}/check-run.cmake")

file(STRINGS "${SOURCE_DIR}/debian/changelog" head LIMIT_COUNT 1)
string(REGEX REPLACE "^[^ ]+ \\(([^)]+)\\).*" "\\1" version "${head}")
set(dist "${WORK_DIR}/dist")
set(root "${WORK_DIR}/root")
file(REMOVE_RECURSE "${dist}" "${root}")
run("${SOURCE_DIR}/scripts/package" "${dist}" "${WORK_DIR}/work")

# The copyright file carries LICENSE's own text.
file(READ "${SOURCE_DIR}/LICENSE" license)
string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" license "${license}")
file(READ "${SOURCE_DIR}/debian/copyright" copyright)
string(REGEX REPLACE "^.*\nLicense: Expat\n" "" copyright "${copyright}")
string(REGEX REPLACE "\n \\.\n" "\n\n" copyright "${copyright}")
string(REGEX REPLACE "(^|\n) " "\\1" copyright "${copyright}")
if(NOT copyright STREQUAL license)
  message(FATAL_ERROR "check-package: debian/copyright does not carry the text of LICENSE")
endif()

set(arches amd64 i386)
set(triplet_amd64 x86_64-linux-gnu)
set(triplet_i386 i386-linux-gnu)
foreach(arch IN LISTS arches)
  set(deb "${dist}/libprof-freq-dev_${version}_${arch}.deb")
  if(NOT EXISTS "${deb}")
    message(FATAL_ERROR "check-package: ${deb} was not built")
  endif()
  run(dpkg-deb --field "${deb}" Architecture Multi-Arch)
  if(NOT run_output STREQUAL "Architecture: ${arch}\nMulti-Arch: same\n")
    message(FATAL_ERROR "check-package: ${deb} has the wrong fields:\n${run_output}")
  endif()
  run("${LINTIAN}" --fail-on error,warning "${deb}")
  run(dpkg-deb --extract "${deb}" "${WORK_DIR}/contents-${arch}")
endforeach()

# Every file the two packages share is the same, byte for byte.
file(GLOB_RECURSE shared RELATIVE "${WORK_DIR}/contents-amd64" "${WORK_DIR}/contents-amd64/*")
foreach(file IN LISTS shared)
  if(EXISTS "${WORK_DIR}/contents-i386/${file}")
    file(SHA256 "${WORK_DIR}/contents-amd64/${file}" a)
    file(SHA256 "${WORK_DIR}/contents-i386/${file}" b)
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "check-package: ${file} differs between the two packages")
    endif()
  endif()
endforeach()

# A dpkg database of its own: nothing touches the machine's /usr.
file(MAKE_DIRECTORY "${root}/var/lib/dpkg/info" "${root}/var/lib/dpkg/updates")
file(TOUCH "${root}/var/lib/dpkg/status")
set(dpkg dpkg "--root=${root}" --log=/dev/null --force-not-root)
run(${dpkg} --add-architecture i386)
run(${dpkg} --install "${dist}/libprof-freq-dev_${version}_amd64.deb" "${dist}/libprof-freq-dev_${version}_i386.deb")
run(dpkg-query "--admindir=${root}/var/lib/dpkg" -W -f=\${Package}:\${Architecture}\ \${Status}\\n)
if(NOT run_output MATCHES "libprof-freq-dev:amd64 install ok installed\n" OR NOT run_output MATCHES
                                                                             "libprof-freq-dev:i386 install ok installed\n")
  message(FATAL_ERROR "check-package: the two packages are not installed side by side:\n${run_output}")
endif()

foreach(arch IN LISTS arches)
  set(libdir "lib/${triplet_${arch}}")
  run("${CMAKE_COMMAND}" "-DNM=${NM}" "-DREADELF=${READELF}" "-DARCHIVE=${root}/usr/${libdir}/libprof-freq.a" -P
      "${SOURCE_DIR}/cmake/check-symbols.cmake")
  set(flags "")
  set(toolchain "")
  if(arch STREQUAL "i386")
    set(flags "-m32")
    set(toolchain "${SOURCE_DIR}/cmake/i386-linux-gnu.cmake")
  endif()
  run("${CMAKE_COMMAND}" -DINSTALLED=ON "-DCONSUMER_BUILD=${WORK_DIR}/consumer-${arch}" "-DPREFIX=${root}/usr"
      "-DCONSUMER_DIR=${SOURCE_DIR}/tests/consumer" "-DLIBDIR=${libdir}" "-DGENERATOR=${GENERATOR}"
      "-DC_COMPILER=${C_COMPILER}" "-DC_FLAGS=${flags}" "-DEXE_LINKER_FLAGS=${flags}" "-DTOOLCHAIN_FILE=${toolchain}"
      "-DPKG_CONFIG=${PKG_CONFIG}" "-DREADELF=${READELF}" -P "${SOURCE_DIR}/cmake/check-install.cmake")
  message(STATUS "${arch}: ${run_output}")
endforeach()
message(STATUS "check-package: both packages lint clean, install side by side and serve C programs")
