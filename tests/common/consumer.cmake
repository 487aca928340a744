# Builds the C program consumer/ against an installed prefix twice, through
# find_package and through pkg-config, and runs both:
#   cmake -DBUILD=<build-under-test.cmake> -DPREFIX= -DLIBDIR= -DWORK_DIR= -P consumer.cmake
# LIBDIR is the prefix's library directory (lib, lib/i386-linux-gnu, ...).
set(CHECK consumer)
include("${CMAKE_CURRENT_LIST_DIR}/run.cmake")
set(consumer "${CMAKE_CURRENT_LIST_DIR}/consumer")
file(REMOVE_RECURSE "${WORK_DIR}")

# Runs a built program and refuses one that pulled in the C++ run time.
function(check_consumer program)
  run_ours("${program}")
  message(STATUS "${run_output}")
  run("${PROF_FREQ_READELF}" -d "${program}")
  if(run_output MATCHES "libstdc\\+\\+")
    message(FATAL_ERROR "${CHECK}: ${program} links the C++ run time")
  endif()
endfunction()

build_project("${consumer}" "${WORK_DIR}/cmake" "-DCMAKE_PREFIX_PATH=${PREFIX}")
check_consumer("${WORK_DIR}/cmake/consumer")

# pkg-config, seeing only the prefix's modules, on the command line a user
# types, with the build's own flags.
set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
run("${PROF_FREQ_PKG_CONFIG}" --cflags --libs prof-freq)
separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
separate_arguments(c_flags UNIX_COMMAND "${PROF_FREQ_C_FLAGS} ${PROF_FREQ_EXE_LINKER_FLAGS}")
set(support "${CMAKE_CURRENT_LIST_DIR}/../../support")
run("${CMAKE_C_COMPILER}" ${c_flags} "-I${support}" "${consumer}/consumer.c" "${support}/hook.c" ${pc_flags} -o
    "${WORK_DIR}/pkg-config-consumer")
check_consumer("${WORK_DIR}/pkg-config-consumer")
message(STATUS "consumer: ${PREFIX} serves C programs through find_package and pkg-config")
