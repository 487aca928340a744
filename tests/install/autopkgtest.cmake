# The installed-package test's own files, which only autopkgtest reads:
# debian/tests/control's dependencies hold every package that
# debian/tests/installed needs, the library of both architectures among
# them; and its import check, debian/tests/check-imports, refuses a program
# that imports __profile_frequency from a shared object, unversioned or at a
# version, and passes one that defines its own. The fixtures (imports/) are
# read, never run:
#   cmake -DBUILD=<build-under-test.cmake> -DWORK_DIR= -P autopkgtest.cmake
set(CHECK install.autopkgtest)
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
set(tests "${PROF_FREQ_SOURCE_DIR}/debian/tests")
file(REMOVE_RECURSE "${WORK_DIR}")

# What installed builds and runs, for amd64 and i386: the packages under test
# and the tools it calls.
set(needed libprof-freq-dev libprof-freq-dev:i386 profile-frequency cmake ninja-build gcc g++ g++-multilib pkgconf
           binutils)
file(READ "${tests}/control" control)
if(NOT control MATCHES "(^|\n)Depends:(([^\n]|\n[ \t])*)")
  message(FATAL_ERROR "${CHECK}: debian/tests/control has no Depends field")
endif()
string(REGEX REPLACE "[ \t\n]+" "" depends "${CMAKE_MATCH_2}")
string(REPLACE "," ";" depends "${depends}")
set(missing ${needed})
list(REMOVE_ITEM missing ${depends})
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "${CHECK}: debian/tests/control does not depend on ${missing}, which installed needs")
endif()

# The fixtures, and the versioned import they must show.
build_project("${CMAKE_CURRENT_LIST_DIR}/imports" "${WORK_DIR}")
run("${PROF_FREQ_READELF}" --dyn-syms -W "${WORK_DIR}/imports-versioned")
if(NOT run_output MATCHES " UND +__profile_frequency@PROF_FREQ_ELSEWHERE_1")
  message(FATAL_ERROR "${CHECK}: imports-versioned shows no versioned import, so nothing was proven:\n${run_output}")
endif()
foreach(program imports imports-versioned defines)
  execute_process(
    COMMAND "${tests}/check-imports" "${WORK_DIR}/${program}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(program STREQUAL "defines")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${CHECK}: check-imports refused ${program}, which imports nothing (${status}):\n${out}")
    endif()
  elseif(status EQUAL 0 OR NOT out MATCHES "${program} imports __profile_frequency")
    message(FATAL_ERROR "${CHECK}: check-imports did not refuse ${program} (${status}):\n${out}")
  endif()
endforeach()
message(STATUS "${CHECK}: debian/tests/control depends on all that installed needs; check-imports refuses "
               "unversioned and versioned imports of __profile_frequency, and passes a program defining its own")
