# Installs a build tree into a scratch prefix and builds a C program against
# it twice, through find_package and through pkg-config, then runs both.
#   cmake [-DINSTALLED=ON] [-DCONSUMER_BUILD=<path stem>] -DBUILD_DIR= -DPREFIX= -DCONSUMER_DIR= -DLIBDIR= -DINCLUDEDIR= -DMANDIR= -DDOCDIR=
#         -DGENERATOR= -DC_COMPILER= -DC_FLAGS= -DEXE_LINKER_FLAGS= -DTOOLCHAIN_FILE=
#         -DPKG_CONFIG= -DREADELF= -P check-install.cmake
set(CHECK check-install)
include("${CMAKE_CURRENT_LIST_DIR}/check-run.cmake")

# Runs a built consumer and refuses one that pulled in the C++ run time.
function(check_consumer program)
  run("${program}")
  message(STATUS "${run_output}")
  run("${READELF}" -d "${program}")
  if(run_output MATCHES "libstdc\\+\\+")
    message(FATAL_ERROR "check-install: ${program} links the C++ run time")
  endif()
endfunction()

# With -DINSTALLED=ON, PREFIX already holds an installed copy (a package's,
# say), and only the consumers are built against it.
if(NOT INSTALLED)
  file(REMOVE_RECURSE "${PREFIX}")
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")
  foreach(file "${INCLUDEDIR}/prof-freq.h" "${LIBDIR}/libprof-freq.a" "${LIBDIR}/cmake/prof-freq/prof-freq-config.cmake"
               "${LIBDIR}/cmake/prof-freq/prof-freq-config-version.cmake" "${LIBDIR}/pkgconfig/prof-freq.pc"
               "${MANDIR}/man3/__profile_frequency.3" "${DOCDIR}/LICENSE")
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "check-install: ${file} was not installed")
    endif()
  endforeach()
endif()

# find_package, with the same compiler, flags and target as this build.
if(NOT CONSUMER_BUILD)
  set(CONSUMER_BUILD "${PREFIX}")
endif()
set(cmake_build "${CONSUMER_BUILD}-cmake")
file(REMOVE_RECURSE "${cmake_build}")
set(configure "${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${cmake_build}" -G "${GENERATOR}"
              "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_C_FLAGS=${C_FLAGS}"
              "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}" "-DCMAKE_PREFIX_PATH=${PREFIX}")
if(TOOLCHAIN_FILE)
  list(APPEND configure "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
endif()
run(${configure})
run("${CMAKE_COMMAND}" --build "${cmake_build}")
check_consumer("${cmake_build}/consumer")

# pkg-config, seeing only the scratch prefix's modules.
set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
run("${PKG_CONFIG}" --cflags --libs prof-freq)
separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS} ${EXE_LINKER_FLAGS}")
run("${C_COMPILER}" ${c_flags} "${CONSUMER_DIR}/consumer.c" ${pc_flags} -o "${CONSUMER_BUILD}-pkg-config-consumer")
check_consumer("${CONSUMER_BUILD}-pkg-config-consumer")
