# The installed-package test's own file that only autopkgtest reads:
# debian/tests/control's dependencies hold every package that
# debian/tests/installed needs, the library of both architectures among
# them (its import check is the build's own, which archive.import-refused
# checks):
#   cmake -DBUILD=<build-under-test.cmake> -DWORK_DIR= -P autopkgtest.cmake
set(CHECK package.autopkgtest)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
set(tests "${PROF_FREQ_SOURCE_DIR}/debian/tests")
file(REMOVE_RECURSE "${WORK_DIR}")

# What installed builds and runs, for amd64 and i386: the packages under test
# and the tools it calls.
set(needed libprof-freq-dev libprof-freq-dev:i386 profile-frequency cmake ninja-build gcc g++ g++-multilib pkgconf
           binutils dpkg-dev)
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

message(STATUS "${CHECK}: debian/tests/control depends on all that installed needs")
