# Checks how profile-frequency answers a run with no option and its options:
# each case's exit status and both of its streams; then, in the scripted
# copy, the exact lines of every path of the default run, --tick and
# --measure, the timers each touches, the CPU time --measure spends when no
# SIGPROF comes, and that a SIGPROF that the kernel delivers from kill(2) is
# not counted:
#   cmake -DBUILD=<build-under-test.cmake> -DCOMMAND=<profile-frequency>
#         -DSCRIPTED=<the scripted copy> -DPROBE=<probe> -DWORK_DIR=<scratch> -P command.cmake
set(CHECK command.options)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
foreach(copy COMMAND SCRIPTED)
  run_checked("${${copy}}" --version)
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(faults)

# quote(<text> <variable>): a regex that matches the text exactly.
function(quote text variable)
  string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" text "${text}")
  set(${variable} "^${text}$" PARENT_SCOPE)
endfunction()

# expect(<exit> <stdout regex> <stderr regex> <argument>...): runs the
# program that the variable program names; an empty regex means that stream
# must be empty. Each run takes under a second, unless it hangs.
function(expect exit stdout_regex stderr_regex)
  execute_process(
    COMMAND "${program}" ${ARGN}
    TIMEOUT 10
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  get_filename_component(name "${program}" NAME)
  set(case "${label}${name} ${ARGN}")
  set(found)
  if(NOT status STREQUAL "${exit}")
    list(APPEND found "exit status ${status}, expected ${exit}")
  endif()
  foreach(stream stdout stderr)
    if(stream STREQUAL "stdout")
      set(text "${out}")
      set(regex "${stdout_regex}")
    else()
      set(text "${err}")
      set(regex "${stderr_regex}")
    endif()
    if(regex STREQUAL "" AND NOT text STREQUAL "")
      list(APPEND found "${stream} should be empty")
    elseif(NOT regex STREQUAL "" AND NOT text MATCHES "${regex}")
      list(APPEND found "${stream} does not match ${regex}")
    endif()
  endforeach()
  if(found)
    list(JOIN found "; " found)
    set(faults "${faults}${case}: ${found}\n  stdout: ${out}\n  stderr: ${err}\n" PARENT_SCOPE)
  endif()
endfunction()

# expect_exactly(<exit> <stdout> <stderr> <argument>...): as expect, with the
# text each stream must be.
function(expect_exactly exit stdout stderr)
  foreach(stream stdout stderr)
    if(NOT "${${stream}}" STREQUAL "")
      quote("${${stream}}" ${stream})
    endif()
  endforeach()
  expect(${exit} "${stdout}" "${stderr}" ${ARGN})
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

# refused(<shown> <argument>...): the argument is refused, shown as <shown>.
function(refused shown)
  expect_exactly(2 "" "profile-frequency: unknown argument '${shown}' (see --help)\n" ${ARGN})
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

set(program "${COMMAND}")
string(REPLACE "." "\\." version_regex "${PROF_FREQ_VERSION}")
set(usage "^usage: profile-frequency \\[--help \\| --version \\| --tick \\| --measure\\[=SECONDS\\]\\] \\[--\\]\n")
set(usage "${usage}.*0 Hz means.*--tick .*--measure .*SECONDS of CPU time \\(0\\.1 to 60, at most nine decimals,\n")
set(usage "${usage}by default 1\\).*At most one option is taken\\.\n$")
set(default_run "^profiling frequency: (0 Hz \\(no usable interval\\)|[1-9][0-9]* Hz)\n$")
expect(0 "${usage}" "" --help)
expect(0 "${usage}" "" --help --)
expect(0 "^profile-frequency \\(prof-freq\\) ${version_regex}\n$" "" --version)
expect(0 "^profile-frequency \\(prof-freq\\) ${version_regex}\n$" "" --version --)
expect(0 "${default_run}" "")
expect(0 "${default_run}" "" --) # "--" ends the options, and none came
expect(0 "^kernel tick: [1-9][0-9]* Hz \\(CLOCK_MONOTONIC_COARSE resolution [0-9]+\\.[0-9]+ s\\)\n$" "" --tick)

foreach(bad --hepl -h help - --measur --measure2 -measure --tic --tick=1 -tick)
  refused(${bad} ${bad})
endforeach()
refused(extra --version extra)
refused(one one two)
refused(2 --measure 2) # the seconds go after "=", in the same argument
refused(x -- x)
refused(--help -- --help) # past "--", an operand
refused(-- -- --)
# One option at most: a second is refused for that, whatever it is.
foreach(args "--version --help" "--help --measure" "--tick --measure" "--measure=2 --tick" "--tick --measure=abc"
             "--measure --measure=0.5" "--help --version --")
  separate_arguments(args UNIX_COMMAND "${args}")
  list(GET args 1 second)
  expect_exactly(2 "" "profile-frequency: extra option '${second}' (at most one option is taken; see --help)\n"
                 ${args})
endforeach()

# A refused argument is shown on one line: a byte outside printable ASCII as
# \ and three octal digits, a backslash doubled, and no more than its first
# 64 bytes, then "...".
string(ASCII 27 escape)
string(ASCII 127 delete)
string(ASCII 195 169 e_acute) # U+00E9 in UTF-8
refused("a\\012b\\033[0m\\011\\177\\\\c" "a\nb${escape}[0m\t${delete}\\c")
refused("caf\\303\\251" "caf${e_acute}")
string(REPEAT "x" 64 x64)
string(REPEAT "y" 63 y63)
refused("${x64}" "${x64}")
refused("${x64}..." "${x64}z")
refused("${y63}\\012..." "${y63}\nz")
# 64 bytes or more, every one of them escaped.
string(ASCII 1 255 low_high)
string(REPEAT "${low_high}" 40 bytes80)
string(REPEAT "\\001\\377" 32 shown64)
refused("${shown64}..." "${bytes80}")
string(REPEAT "${low_high}" 32 bytes64)
refused("${shown64}" "${bytes64}")

# 36028797018963969 s is 1 s and a multiple of 2^64 ns: it must be refused
# before the nanoseconds could wrap. Ten decimals are refused, zeros too.
foreach(seconds "" 0 0.0 0.09 0.099999999 60.000000001 60.1 61 100000000000000000000 36028797018963969 1e0 -1 +1
                .5 1. 1.2.3 abc " 1" "1 " 0x10 1.0000000001 1.0000000000 inf nan "1\n")
  string(REPLACE "\n" "\\012" shown "${seconds}")
  set(message "profile-frequency: invalid seconds in '--measure=${shown}' ")
  string(APPEND message "(a decimal number from 0.1 to 60, at most nine decimals; see --help)\n")
  expect_exactly(2 "" "${message}" "--measure=${seconds}")
endforeach()

# Output that cannot be written is a failure, not a success: a full file, a
# closed descriptor; --measure too, once it has spent its CPU time, in the
# scripted copy, as close.cmake runs it: whatever the load, it has a line to
# write and nothing to warn of. close.cmake checks an error found only at the
# close, terminal.cmake one on a terminal whose other end is closed.
foreach(args "COMMAND" "COMMAND --help" "COMMAND --version" "COMMAND --tick" "SCRIPTED --measure=0.1")
  separate_arguments(args UNIX_COMMAND "${args}")
  list(POP_FRONT args copy)
  execute_process(
    COMMAND "${${copy}}" ${args}
    OUTPUT_FILE /dev/full
    TIMEOUT 10
    RESULT_VARIABLE status
    ERROR_VARIABLE err)
  if(NOT status STREQUAL "1" OR NOT err STREQUAL "profile-frequency: write error: No space left on device\n")
    set(faults "${faults}profile-frequency ${args} > /dev/full: exit status ${status}, expected 1; stderr: ${err}\n")
  endif()
  execute_process(
    COMMAND sh -c "exec \"$0\" \"$@\" >&-" "${${copy}}" ${args}
    TIMEOUT 10
    RESULT_VARIABLE status
    ERROR_VARIABLE err)
  if(NOT status STREQUAL "1" OR NOT err STREQUAL "profile-frequency: write error: Bad file descriptor\n")
    set(faults "${faults}profile-frequency ${args} >&-: exit status ${status}, expected 1; stderr: ${err}\n")
  endif()
endforeach()

# The scripted copy, which PROF_FREQ_SCRIPT scripts (scripted.cc): "fail=CALL"
# and "fail=CALL#N" fail a call, "resolution=S.N" is what the coarse clock
# gives, "tick=NS" and "step=NS" set ITIMER_PROF's tick and the CPU clock's
# step a read, "clock=NS" what that clock moves by while the timer is armed,
# "wall=NS" the monotonic clock's step a read, "foreign=HOW" sends a SIGPROF
# that is not the timer's at each read, and "pending" leaves a SIGPROF
# pending.
set(program "${SCRIPTED}")
# scripted(<script> <exit> <stdout> <stderr> <argument>...): as expect_exactly,
# in the scripted copy with that script.
function(scripted script exit stdout stderr)
  set(ENV{PROF_FREQ_SCRIPT} "${script}")
  set(label "PROF_FREQ_SCRIPT='${script}' ")
  expect_exactly("${exit}" "${stdout}" "${stderr}" ${ARGN})
  unset(ENV{PROF_FREQ_SCRIPT})
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

# The scripted 4 ms read-back is the one non-zero rate this command prints
# where Linux answers 0; a refused setitimer is not "no usable interval".
scripted("" 0 "profiling frequency: 250 Hz\n" "")
scripted("" 0 "profiling frequency: 250 Hz\n" "" --)
scripted(fail=setitimer 1 "" "profile-frequency: setitimer: Operation not permitted\n")
set(ENV{PROF_FREQ_SCRIPT} fail=setitimer)
expect(0 "${usage}" "" --help)
unset(ENV{PROF_FREQ_SCRIPT})

# --tick: the coarse clock's resolution, from its two fields (S.N: tv_sec
# and tv_nsec, each a number), shown and turned into a rate, rounded to the
# nearest hertz, or into none.
set(resolutions
    "0.4000000 0.004000000 250" "0.10000000 0.010000000 100" "0.1000000 0.001000000 1000"
    "0.3333333 0.003333333 300" "0.3000000 0.003000000 333" "0.1500000 0.001500000 667" "0.1 0.000000001 1000000000"
    "1.500000000 1.500000000 1" "2.0 2.000000000 1" "0.2000000000 2.000000000 1" "1.-500000000 0.500000000 2"
    "0.0 0.000000000" "2.1 2.000000001" "3.0 3.000000000" "0.-5 -0.000000005" "-1.500000000 -0.500000000"
    "-1.0 -1.000000000")
foreach(row IN LISTS resolutions)
  string(REPLACE " " ";" row "${row}")
  list(GET row 0 resolution)
  list(GET row 1 shown)
  list(LENGTH row fields)
  if(fields EQUAL 3)
    list(GET row 2 hz)
    scripted(resolution=${resolution} 0 "kernel tick: ${hz} Hz (CLOCK_MONOTONIC_COARSE resolution ${shown} s)\n" ""
             --tick)
  else()
    scripted(resolution=${resolution} 1 ""
             "profile-frequency: CLOCK_MONOTONIC_COARSE: no rate from a resolution of ${shown} s\n" --tick)
  endif()
endforeach()
# Past 64 bits of nanoseconds, which only a 64-bit time_t can hold, the two
# fields as they came.
if(PROF_FREQ_POINTER_SIZE EQUAL 8)
  scripted(resolution=9223372036854775807.0 1 ""
           "profile-frequency: CLOCK_MONOTONIC_COARSE: no rate from a resolution of 9223372036854775807 s 0 ns\n"
           --tick)
endif()
scripted(fail=clock_getres 1 "" "profile-frequency: clock_getres: Invalid argument\n" --tick)

# --measure: ITIMER_PROF's first SIGPROF comes at the second tick after it is
# armed, and the CPU clock, which moves a step a read, shows the last tick.
# The span runs from the first SIGPROF to the last tick the clock shows once
# the seconds asked for are spent: for 0.1 s at 250 Hz, from 8 ms to 100 ms,
# with 23 SIGPROF after the first. With a step of a tick, a SIGPROF comes at
# the last read, after the count stopped, and stays pending as the command
# exits. The share is the CPU time over the monotonic clock's time from the
# first SIGPROF to the last tick; more than one shows as one, less than 0.90
# gets a warning. A SIGPROF from kill, sigqueue or tgkill at each read is
# left out of the count, and told apart.
set(sample_warning "profile-frequency: warning: SHARE of a processor: contention changes the rate a profiler gets")
string(APPEND sample_warning ", and this figure is of this run only\n")
foreach(
  row
  "|--measure|250 248 0.992000000 1.00"
  "|--measure=0.1|250 23 0.092000000 1.00"
  "pending|--measure=0.1|250 23 0.092000000 1.00"
  "|--measure=0.5 --|250 123 0.492000000 1.00"
  "|--measure=0.100000000|250 23 0.092000000 1.00"
  "|--measure=60|250 14998 59.992000000 1.00"
  "step=4000000|--measure|250 249 0.996000000 1.00"
  "tick=10000000|--measure=0.1|100 8 0.080000000 1.00"
  "tick=3333333|--measure=0.1|300 29 0.096666657 1.00"
  "tick=3333333|--measure=1.004|300 300 0.999999900 1.00"
  "step=100000 tick=1500000|--measure=0.1|667 65 0.097500000 1.00"
  "wall=500000|--measure|250 248 0.992000000 1.00"
  "wall=1110000|--measure|250 248 0.992000000 0.90"
  "wall=1120000|--measure|250 248 0.992000000 0.89"
  "wall=2000000|--measure=0.1|250 23 0.092000000 0.51"
  "foreign=kill|--measure=0.1|250 23 0.092000000 1.00 99"
  "foreign=sigqueue|--measure=0.1|250 23 0.092000000 1.00 99"
  "foreign=tgkill|--measure=0.1|250 23 0.092000000 1.00 99")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 script)
  list(GET row 1 arguments)
  list(GET row 2 figures)
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
  separate_arguments(figures UNIX_COMMAND "${figures}")
  list(GET figures 0 hz)
  list(GET figures 1 count)
  list(GET figures 2 seconds)
  list(GET figures 3 share)
  set(err "")
  list(LENGTH figures fields)
  if(fields EQUAL 5)
    list(GET figures 4 others)
    set(err "profile-frequency: warning: ${others} SIGPROF not from the timer, not counted: the rate may be low\n")
  endif()
  if(share LESS 0.90)
    string(REPLACE SHARE "${share}" warning "${sample_warning}")
    string(APPEND err "${warning}")
  endif()
  scripted("${script}" 0
           "profiling sample rate: ${hz} Hz (${count} SIGPROF in ${seconds} s of CPU time, ${share} of a processor)\n"
           "${err}" ${arguments})
endforeach()
# No rate: no SIGPROF, or one at the very end, or a CPU clock that did not
# move past the span's start, here at 120 ms, though a SIGPROF came at
# 80 ms and at 120 ms; a SIGPROF left pending at the start is discarded, not
# counted, and one from elsewhere is no sample.
set(none "0 SIGPROF in 0.301000000 s of CPU time: no rate\n")
scripted(tick=0 1 "" "profile-frequency: ${none}" --measure=0.3)
scripted("pending tick=0" 1 "" "profile-frequency: ${none}" --measure=0.3)
foreach(how kill sigqueue tgkill)
  scripted("foreign=${how} tick=0" 1 ""
           "profile-frequency: warning: 300 SIGPROF not from the timer, not counted: the rate may be low\nprofile-frequency: ${none}"
           --measure=0.3)
endforeach()
scripted(tick=150000000 1 "" "profile-frequency: 1 SIGPROF in 0.300000000 s of CPU time: no rate\n" --measure=0.3)
scripted("tick=40000000 step=40000000 clock=120000000" 1 ""
         "profile-frequency: 2 SIGPROF in 0.120000000 s of CPU time: no rate\n" --measure=0.1)
# Each call failing, the first time and a later one: of 0.1 s, the CPU clock
# is read 101 times, the monotonic clock 24 times.
foreach(call "sigaction#1" "sigaction#2" setitimer "sigprocmask#1" "sigprocmask#2" "clock_gettime#1"
             "clock_gettime#2" "clock_gettime#50" "clock_gettime#101" "monotonic#1" "monotonic#24")
  string(REGEX REPLACE "#.*" "" name "${call}")
  string(REPLACE monotonic clock_gettime name "${name}")
  scripted("fail=${call}" 1 "" "profile-frequency: ${name}: Operation not permitted\n" --measure=0.1)
endforeach()

# timers(<log regex> <argument>...): runs the scripted copy with its log
# on and checks the timers it set: only those a user sees it touch.
set(log "${WORK_DIR}/calls.log")
function(timers regex)
  file(REMOVE "${log}")
  set(ENV{PROF_FREQ_SCRIPT_LOG} "${log}")
  execute_process(COMMAND "${program}" ${ARGN} OUTPUT_QUIET ERROR_QUIET)
  unset(ENV{PROF_FREQ_SCRIPT_LOG})
  set(made "")
  if(EXISTS "${log}")
    file(READ "${log}" made)
  endif()
  if(NOT made MATCHES "${regex}")
    set(faults "${faults}profile-frequency-scripted ${ARGN}: the timers set were\n${made}expected ${regex}\n"
        PARENT_SCOPE)
  endif()
endfunction()
timers("^(ITIMER_REAL [^\n]*\n)+$")
timers("^(ITIMER_PROF [^\n]*\n)+$" --measure=0.1)
foreach(args --tick --help --version)
  timers("^$" ${args})
endforeach()

# With the kernel's CPU clock and a timer that never fires, --measure spends
# the seconds asked for, and no more than two ticks beyond them and what the
# copy spends on --version, the most of three runs. A busy machine only adds
# to what a run spends, by milliseconds when a sanitizer starts it, so the
# least of up to three runs is what is held to the bound: a fault spends
# amiss in every run.
execute_process(COMMAND "${PROBE}" resolution OUTPUT_VARIABLE tick_ns RESULT_VARIABLE status)
string(STRIP "${tick_ns}" tick_ns)
if(NOT status STREQUAL "0" OR NOT tick_ns MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "${CHECK}: probe resolution: ${tick_ns}")
endif()
math(EXPR tick_us "${tick_ns} / 1000")
function(spent variable)
  execute_process(COMMAND "${PROBE}" spent "${SCRIPTED}" ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  if(NOT out MATCHES "cpu: ([0-9]+) us\n$")
    message(FATAL_ERROR "${CHECK}: probe spent ${ARGN}: ${out}${err}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()
set(ENV{PROF_FREQ_SCRIPT} step=0)
set(base 0)
foreach(again 1 2 3)
  spent(started --version)
  if(started GREATER base)
    set(base ${started})
  endif()
endforeach()
math(EXPR least "300000 - ${tick_us}")
math(EXPR most "300000 + 2 * ${tick_us} + ${base}")
set(waited "")
foreach(again 1 2 3)
  spent(run --measure=0.3)
  if(NOT err MATCHES "^profile-frequency: 0 SIGPROF in 0\\.30[0-9]+ s of CPU time: no rate\n$")
    set(faults "${faults}profile-frequency-scripted --measure=0.3 with no SIGPROF: stderr ${err}\n")
    break()
  endif()
  if(waited STREQUAL "" OR run LESS waited)
    set(waited ${run})
  endif()
  if(NOT waited LESS least AND NOT waited GREATER most)
    break()
  endif()
endforeach()
unset(ENV{PROF_FREQ_SCRIPT})
if(waited LESS least OR waited GREATER most)
  set(faults "${faults}--measure=0.3 with no SIGPROF spent ${waited} us of CPU time, not ${least} to ${most} us\n")
endif()

# The kernel's own delivery of a SIGPROF from kill(2), in the copy whose
# ITIMER_PROF never fires: the probe sends it SIGPROF from its start until it
# exits, and none is counted, so no rate comes of them, whatever the load.
# Those the copy's handler saw are told apart; a run in which the probe
# found no moment to send one while the handler was set (it sends one every
# 50 us: only a machine too loaded to run it once in the half second of CPU
# time that the copy spins could) proves nothing, and another is made.
set(ENV{PROF_FREQ_SCRIPT} step=0)
set(flooded "")
foreach(again 1 2 3)
  execute_process(COMMAND "${PROBE}" flood "${SCRIPTED}" --measure=0.5 OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status TIMEOUT 20)
  set(seen "^profile-frequency: warning: ([1-9][0-9]*) SIGPROF not from the timer, not counted: the rate may be low\n")
  string(APPEND seen "profile-frequency: 0 SIGPROF in 0\\.50[0-9]+ s of CPU time: no rate\n$")
  if(status STREQUAL "1" AND err MATCHES "${seen}")
    set(flooded "${CMAKE_MATCH_1} of ${out}")
    break()
  elseif(NOT status STREQUAL "1" OR NOT err MATCHES "^profile-frequency: 0 SIGPROF in [^\n]*: no rate\n$")
    set(faults "${faults}profile-frequency-scripted --measure=0.5 sent SIGPROF by kill(2): exit status ${status}, "
               "expected 1\n  stderr: ${err}")
    break()
  endif()
endforeach()
unset(ENV{PROF_FREQ_SCRIPT})
if(flooded STREQUAL "" AND NOT faults MATCHES "sent SIGPROF by kill")
  set(faults "${faults}profile-frequency-scripted --measure=0.5: in three runs no SIGPROF sent by kill(2) came\n")
endif()
string(STRIP "${flooded}" flooded)

if(faults)
  message(FATAL_ERROR "${CHECK}:\n${faults}")
endif()
message(STATUS "${CHECK}: the default run and every option answered as documented, the scripted copy to the byte; "
               "--measure=0.3 with no SIGPROF spent ${waited} us, --version at most ${base} us; "
               "SIGPROF from kill(2) left uncounted: ${flooded}")
