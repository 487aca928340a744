# Checks --measure against the real kernel: the rate is one a kernel could
# have, the line's figures agree with each other, and where the kernel's
# configuration can be read, the rate is its CONFIG_HZ, the scheduler tick
# at which Linux checks ITIMER_PROF:
#   cmake -DBUILD=<build-under-test.cmake> -DCOMMAND=<profile-frequency> -P measure.cmake
set(CHECK command.measure)
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")

set(line "^profiling sample rate: ([0-9]+) Hz \\(([0-9]+) SIGPROF in ([0-9]+)\\.([0-9][0-9][0-9]) s of CPU time\\)\n$")
# measured(<arguments> <least seconds>): runs --measure and sets rate, count
# and ms from its line, which must be the only output.
function(measured arguments least)
  run_ours("${COMMAND}" ${arguments})
  if(NOT run_output MATCHES "${line}")
    message(FATAL_ERROR "${CHECK}: profile-frequency ${arguments} printed '${run_output}'")
  endif()
  set(rate ${CMAKE_MATCH_1})
  set(count ${CMAKE_MATCH_2})
  math(EXPR ms "${CMAKE_MATCH_3} * 1000 + ${CMAKE_MATCH_4}")
  # The span is the one asked for, and more by the tick or two it takes to
  # see a clock that moves at the tick.
  math(EXPR most "${least} + 100")
  if(ms LESS least OR ms GREATER most)
    message(FATAL_ERROR "${CHECK}: profile-frequency ${arguments} measured over ${ms} ms, asked for ${least} ms")
  endif()
  # The rate is the count over the span, rounded, give or take the span's
  # own rounding to the millisecond.
  math(EXPR low "(${count} * 1000 - ${count} / 2) / (${ms} + 1)")
  math(EXPR high "(${count} * 1000 + ${count} / 2 + ${ms}) / ${ms}")
  if(rate LESS low OR rate GREATER high)
    message(FATAL_ERROR "${CHECK}: profile-frequency ${arguments}: ${rate} Hz is not ${count} in ${ms} ms")
  endif()
  if(rate LESS 10 OR rate GREATER 10000)
    message(FATAL_ERROR "${CHECK}: profile-frequency ${arguments}: ${rate} Hz is no kernel's tick")
  endif()
  string(STRIP "${run_output}" printed)
  message(STATUS "${CHECK}: profile-frequency ${arguments}: ${printed}")
  set(rate ${rate} PARENT_SCOPE)
endfunction()

measured(--measure=0.2 200)
measured(--measure 1000)
set(default ${rate})

# The kernel's configured tick, where the kernel shows its configuration.
set(hz)
cmake_host_system_information(RESULT release QUERY OS_RELEASE)
find_program(GZIP NAMES gzip)
if(EXISTS /proc/config.gz AND GZIP)
  execute_process(COMMAND "${GZIP}" -dc /proc/config.gz OUTPUT_VARIABLE config RESULT_VARIABLE status ERROR_QUIET)
  set(source /proc/config.gz)
elseif(EXISTS "/boot/config-${release}")
  file(READ "/boot/config-${release}" config)
  set(source "/boot/config-${release}")
  set(status 0)
endif()
if(status STREQUAL "0" AND config MATCHES "(^|\n)CONFIG_HZ=([0-9]+)\n")
  set(hz ${CMAKE_MATCH_2})
endif()
if(hz)
  # A machine loaded with many short-lived processes can give a busy process
  # more samples a CPU second than its tick, never fewer: the least of up to
  # three runs must be within 10% of it.
  math(EXPR low "${hz} * 9 / 10")
  math(EXPR high "${hz} * 11 / 10")
  foreach(again 1 2)
    if(NOT default GREATER high)
      break()
    endif()
    measured(--measure 1000)
    if(rate LESS default)
      set(default ${rate})
    endif()
  endforeach()
  if(default LESS low OR default GREATER high)
    message(FATAL_ERROR "${CHECK}: ${default} Hz measured, but ${source} sets CONFIG_HZ=${hz}")
  endif()
  message(STATUS "${CHECK}: ${default} Hz agrees with CONFIG_HZ=${hz} (${source})")
else()
  message(STATUS "${CHECK}: the kernel's configuration cannot be read here; only the band 10 to 10000 Hz is checked")
endif()
