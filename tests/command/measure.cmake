# Checks --tick and --measure against the real kernel: --tick costs no CPU
# time (command.interface holds its line to the kernel's resolution);
# --measure's line agrees with itself, its share of a processor is at most
# one and warned of below 0.90, it comes within 10% of the tick (skipped
# where no run had 0.90 of a processor to itself), and it costs the seconds
# asked for and at most two ticks more. Where
# /sys/devices/system/cpu/nohz_full lists processors, whose tick the kernel
# may stop, the measurement runs on another one, through taskset:
#   cmake -DBUILD=<build-under-test.cmake> -DCOMMAND=<profile-frequency> -DRUNNER=<runner> -P measure.cmake
set(CHECK command.measure)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
run_checked("${COMMAND}" --version)

# The processors outside nohz_full, as a list that taskset -c takes.
set(on)
set(nohz_full /sys/devices/system/cpu/nohz_full)
if(EXISTS "${nohz_full}")
  file(READ "${nohz_full}" stopped)
  string(STRIP "${stopped}" stopped)
endif()
if(stopped)
  # Expands "0-3,8" into "0;1;2;3;8".
  function(processors text variable)
    set(all)
    string(REPLACE "," ";" ranges "${text}")
    foreach(range IN LISTS ranges)
      if(range MATCHES "^([0-9]+)-([0-9]+)$")
        foreach(p RANGE ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
          list(APPEND all ${p})
        endforeach()
      elseif(range MATCHES "^[0-9]+$")
        list(APPEND all ${range})
      endif()
    endforeach()
    set(${variable} ${all} PARENT_SCOPE)
  endfunction()
  file(READ /sys/devices/system/cpu/online online)
  string(STRIP "${online}" online)
  processors("${online}" online)
  processors("${stopped}" stopped)
  list(REMOVE_ITEM online ${stopped})
  find_program(TASKSET taskset)
  if(NOT online OR NOT TASKSET)
    message(STATUS "${CHECK}: skipped: every processor is in nohz_full (${stopped}), or taskset is missing")
    return()
  endif()
  list(JOIN online "," on)
  set(on "${TASKSET}" -c "${on}")
  message(STATUS "${CHECK}: nohz_full lists ${stopped}: measuring on ${online}")
endif()

# The tick, as --tick gives it.
run_checked("${COMMAND}" --tick)
if(NOT run_output MATCHES "^kernel tick: ([0-9]+) Hz \\(CLOCK_MONOTONIC_COARSE resolution ([0-9]+)\\.([0-9]+) s\\)\n$")
  message(FATAL_ERROR "${CHECK}: profile-frequency --tick printed '${run_output}'")
endif()
set(tick ${CMAKE_MATCH_1})
math(EXPR resolution_ns "${CMAKE_MATCH_2} * 1000000000 + ${CMAKE_MATCH_3}") # decimal, leading zeros and all
message(STATUS "${CHECK}: --tick: ${tick} Hz, the resolution ${resolution_ns} ns")

# spent(<argument>...): runs the command through the runner; sets cpu_us to
# the CPU time it used and output to what it printed.
function(spent)
  execute_process(COMMAND ${on} "${RUNNER}" spent "${COMMAND}" ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  if(NOT status STREQUAL "0" OR NOT out MATCHES "^(.*)cpu: ([0-9]+) us\n$")
    message(FATAL_ERROR "${CHECK}: profile-frequency ${ARGN} (exit status ${status}): ${out}${err}")
  endif()
  set(output "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(cpu_us ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()
# What the command spends to start and exit: the most of three runs.
set(base_us 0)
foreach(again 1 2 3)
  spent(--version)
  if(cpu_us GREATER base_us)
    set(base_us ${cpu_us})
  endif()
endforeach()
math(EXPR tick_us "${resolution_ns} / 1000")
spent(--tick)
math(EXPR most "${base_us} + ${tick_us}")
if(cpu_us GREATER most)
  message(FATAL_ERROR "${CHECK}: --tick used ${cpu_us} us of CPU time, --version up to ${base_us} us")
endif()

set(line "^profiling sample rate: ([0-9]+) Hz \\(([0-9]+) SIGPROF in ([0-9]+)\\.([0-9][0-9][0-9])([0-9][0-9][0-9][0-9][0-9][0-9]) ")
string(APPEND line "s of CPU time, (0\\.[0-9][0-9]|1\\.00) of a processor\\)\n$")
# measured(<ms>): runs --measure for that many ms of CPU time, checks its
# line and its cost, and sets rate.
function(measured ms)
  math(EXPR whole "${ms} / 1000")
  math(EXPR part "${ms} % 1000")
  string(LENGTH "00${part}" length)
  math(EXPR length "${length} - 3")
  string(SUBSTRING "00${part}" ${length} 3 part)
  set(arguments --measure=${whole}.${part})
  spent(${arguments})
  if(NOT output MATCHES "${line}")
    message(FATAL_ERROR "${CHECK}: profile-frequency ${arguments} printed '${output}'")
  endif()
  set(rate ${CMAKE_MATCH_1})
  set(count ${CMAKE_MATCH_2})
  set(share ${CMAKE_MATCH_6})
  set(whole ${CMAKE_MATCH_3})
  math(EXPR span "${whole} * 1000 + ${CMAKE_MATCH_4}")
  math(EXPR span_ns "${whole} * 1000000000 + ${CMAKE_MATCH_4}${CMAKE_MATCH_5}") # decimal, leading zeros and all
  # The span runs from the first SIGPROF, a tick or two after the timer is
  # armed, to the end of the time asked for.
  math(EXPR least "${ms} - 3 * ${tick_us} / 1000 - 1")
  math(EXPR most "${ms} + ${tick_us} / 1000")
  if(span LESS least OR span GREATER most)
    message(FATAL_ERROR "${CHECK}: profile-frequency ${arguments} counted over ${span} ms")
  endif()
  # The rate is the count over the span as shown, rounded to the nearest.
  math(EXPR exact "(${count} * 2000000000 + ${span_ns}) / (2 * ${span_ns})")
  if(NOT rate EQUAL exact)
    message(FATAL_ERROR "${CHECK}: profile-frequency ${arguments}: ${rate} Hz is not ${count} in ${span_ns} ns")
  endif()
  # A share below 0.90 is warned of on standard error, and nothing else is
  # said there.
  set(warning "")
  if(share LESS 0.90)
    set(warning "profile-frequency: warning: ${share} of a processor: contention changes the rate a profiler gets, ")
    string(APPEND warning "and this figure is of this run only\n")
  endif()
  if(NOT err STREQUAL warning)
    message(FATAL_ERROR "${CHECK}: profile-frequency ${arguments}: ${share} of a processor, and on standard error: "
                        "'${err}'")
  endif()
  # Its cost: the seconds asked for, and at most two ticks more beyond what
  # --version costs.
  math(EXPR cost_least "${ms} * 1000 - ${tick_us}")
  math(EXPR cost_most "${ms} * 1000 + 2 * ${tick_us} + ${base_us}")
  if(cpu_us LESS cost_least OR cpu_us GREATER cost_most)
    message(FATAL_ERROR "${CHECK}: profile-frequency ${arguments} used ${cpu_us} us of CPU time, "
                        "not ${cost_least} to ${cost_most}")
  endif()
  string(STRIP "${output}" printed)
  message(STATUS "${CHECK}: profile-frequency ${arguments}: ${printed}, ${cpu_us} us of CPU time")
  set(rate ${rate} PARENT_SCOPE)
  set(share ${share} PARENT_SCOPE)
endfunction()

# A loaded machine can give a busy process more samples a CPU second than the
# tick, or fewer: one of up to three runs must come within 10% of it. Where
# none had 0.90 of a processor, the machine was too loaded to tell.
measured(200)
math(EXPR low "${tick} * 9 / 10")
math(EXPR high "${tick} * 11 / 10")
set(unloaded FALSE)
foreach(again 1 2 3)
  measured(500)
  if(NOT rate LESS low AND NOT rate GREATER high)
    message(STATUS "${CHECK}: ${rate} Hz measured, within 10% of the tick, ${tick} Hz")
    return()
  elseif(NOT share LESS 0.90)
    set(unloaded TRUE)
  endif()
endforeach()
if(NOT unloaded)
  message(STATUS "${CHECK}: skipped: no run had 0.90 of a processor, the last ${rate} Hz against a tick of ${tick} Hz")
  return()
endif()
message(FATAL_ERROR "${CHECK}: three runs measured ${rate} Hz or further from the tick, ${tick} Hz")
