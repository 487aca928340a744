# Checks how profile-frequency answers a plain run and its options: each
# case's exit status and both of its streams; then, in the copy linked with
# the stand-in, the exact lines of every path of the plain run, --tick and
# --measure, the timers each touches, and the CPU time --measure spends when
# no SIGPROF comes:
#   cmake -DBUILD=<build-under-test.cmake> -DCOMMAND=<profile-frequency>
#         -DSTAND_IN=<copy with the stand-in> -DPROBE=<probe> -DWORK_DIR=<scratch> -P command.cmake
set(CHECK command.options)
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
foreach(copy COMMAND STAND_IN)
  run_ours("${${copy}}" --version)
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
set(usage "${usage}.*0 Hz means.*--tick .*--measure .*SECONDS of CPU time \\(0\\.1 to 60, by default 1\\)")
set(plain "^profiling frequency: (0 Hz \\(no usable interval\\)|[1-9][0-9]* Hz)\n$")
expect(0 "${usage}" "" --help)
expect(0 "${usage}" "" --help --)
expect(0 "^profile-frequency \\(prof-freq\\) ${version_regex}\n$" "" --version)
expect(0 "^profile-frequency \\(prof-freq\\) ${version_regex}\n$" "" --version --)
expect(0 "${plain}" "")
expect(0 "${plain}" "" --) # "--" ends the options, and none came
expect(0 "^kernel tick: [1-9][0-9]* Hz \\(CLOCK_MONOTONIC_COARSE resolution [0-9]+\\.[0-9]+ s\\)\n$" "" --tick)

foreach(bad --hepl -h help - --measur --measure2 -measure --tic --tick=1 -tick)
  refused(${bad} ${bad})
endforeach()
refused(extra --version extra)
refused(one one two)
refused(--version --help --version) # one option at most
refused(--help --measure --help)
refused(--measure --tick --measure)
refused(2 --measure 2) # the seconds go after "=", in the same argument
refused(x -- x)
refused(--help -- --help) # past "--", an operand
refused(-- -- --)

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

foreach(seconds "" 0 0.0 0.09 0.099999999 60.000000001 60.1 61 100000000000000000000 1e0 -1 +1 .5 1. 1.2.3 abc
                " 1" "1 " 0x10 1.0000000001 inf nan "1\n")
  string(REPLACE "\n" "\\012" shown "${seconds}")
  set(message "profile-frequency: invalid seconds in '--measure=${shown}' ")
  string(APPEND message "(a decimal number from 0.1 to 60; see --help)\n")
  expect_exactly(2 "" "${message}" "--measure=${seconds}")
endforeach()

# Output that cannot be written is a failure, not a success: --measure too,
# once it has spent its CPU time. close.cmake checks an error found only at
# the close.
foreach(args "" --help --version --tick --measure=0.1)
  execute_process(
    COMMAND "${COMMAND}" ${args}
    OUTPUT_FILE /dev/full
    RESULT_VARIABLE status
    ERROR_VARIABLE err)
  if(NOT status STREQUAL "1" OR NOT err STREQUAL "profile-frequency: write error: No space left on device\n")
    set(faults "${faults}profile-frequency ${args} > /dev/full: exit status ${status}, expected 1; stderr: ${err}\n")
  endif()
  execute_process(
    COMMAND sh -c "exec \"$0\" \"$@\" >&-" "${COMMAND}" ${args}
    RESULT_VARIABLE status
    ERROR_VARIABLE err)
  if(NOT status STREQUAL "1" OR NOT err STREQUAL "profile-frequency: write error: Bad file descriptor\n")
    set(faults "${faults}profile-frequency ${args} >&-: exit status ${status}, expected 1; stderr: ${err}\n")
  endif()
endforeach()

# The copy linked with the stand-in, scripted by PROF_FREQ_STAND_IN
# (stand-in.cc): "fail=CALL" and "fail=CALL#N" fail a call, "resolution=S.N"
# is what the coarse clock gives, "tick=NS" and "step=NS" set ITIMER_PROF's
# tick and the CPU clock's step a read, "pending" leaves a SIGPROF pending.
set(program "${STAND_IN}")
# scripted(<script> <exit> <stdout> <stderr> <argument>...): as expect_exactly,
# with the stand-in scripted.
function(scripted script exit stdout stderr)
  set(ENV{PROF_FREQ_STAND_IN} "${script}")
  set(label "PROF_FREQ_STAND_IN='${script}' ")
  expect_exactly("${exit}" "${stdout}" "${stderr}" ${ARGN})
  unset(ENV{PROF_FREQ_STAND_IN})
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

# The stand-in's 4 ms read-back is the one non-zero rate this command prints
# where Linux answers 0; a refused setitimer is not "no usable interval".
scripted("" 0 "profiling frequency: 250 Hz\n" "")
scripted("" 0 "profiling frequency: 250 Hz\n" "" --)
scripted(fail=setitimer 1 "" "profile-frequency: setitimer: Operation not permitted\n")
set(ENV{PROF_FREQ_STAND_IN} fail=setitimer)
expect(0 "${usage}" "" --help)
unset(ENV{PROF_FREQ_STAND_IN})

# --tick: the coarse clock's resolution as a rate, rounded to the nearest
# hertz, or none.
foreach(
  row
  "0.004000000 250" "0.010000000 100" "0.001000000 1000" "0.003333333 300" "0.003000000 333" "0.001500000 667"
  "0.000000001 1000000000" "1.500000000 1" "2.000000000 1" "0.000000000" "2.000000001" "3.000000000")
  string(REPLACE " " ";" row "${row}")
  list(GET row 0 resolution)
  list(LENGTH row fields)
  if(fields EQUAL 2)
    list(GET row 1 hz)
    scripted(resolution=${resolution} 0 "kernel tick: ${hz} Hz (CLOCK_MONOTONIC_COARSE resolution ${resolution} s)\n" ""
             --tick)
  else()
    scripted(resolution=${resolution} 1 ""
             "profile-frequency: CLOCK_MONOTONIC_COARSE: no rate from a resolution of ${resolution} s\n" --tick)
  endif()
endforeach()
scripted(fail=clock_getres 1 "" "profile-frequency: clock_getres: Invalid argument\n" --tick)

# --measure: ITIMER_PROF's first SIGPROF comes at the second tick after it is
# armed, and the CPU clock, which moves a step a read, shows the last tick.
# The span runs from the first SIGPROF to the last tick the clock shows once
# the seconds asked for are spent: for 0.1 s at 250 Hz, from 8 ms to 100 ms,
# with 23 SIGPROF after the first. With a step of a tick, a SIGPROF comes at
# the last read, after the count stopped, and stays pending as the command
# exits.
foreach(
  row
  "|--measure|250 248 0.992"
  "|--measure=0.1|250 23 0.092"
  "pending|--measure=0.1|250 23 0.092"
  "|--measure=0.5 --|250 123 0.492"
  "|--measure=0.100000000|250 23 0.092"
  "|--measure=60|250 14998 59.992"
  "step=4000000|--measure|250 249 0.996"
  "tick=10000000|--measure=0.1|100 8 0.080"
  "tick=3333333|--measure=0.1|300 29 0.097"
  "step=100000 tick=1500000|--measure=0.1|667 65 0.098")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 script)
  list(GET row 1 arguments)
  list(GET row 2 figures)
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
  separate_arguments(figures UNIX_COMMAND "${figures}")
  list(GET figures 0 hz)
  list(GET figures 1 count)
  list(GET figures 2 seconds)
  scripted("${script}" 0 "profiling sample rate: ${hz} Hz (${count} SIGPROF in ${seconds} s of CPU time)\n" ""
           ${arguments})
endforeach()
# Too few SIGPROF for a rate: none, or one at the very end; a SIGPROF left
# pending at the start is discarded, not counted.
scripted(tick=0 1 "" "profile-frequency: 0 SIGPROF in 0.301 s of CPU time: no rate\n" --measure=0.3)
scripted("pending tick=0" 1 "" "profile-frequency: 0 SIGPROF in 0.301 s of CPU time: no rate\n" --measure=0.3)
scripted(tick=150000000 1 "" "profile-frequency: 1 SIGPROF in 0.300 s of CPU time: no rate\n" --measure=0.3)
# Each call failing, the first time and a later one: of 0.1 s, the CPU clock
# is read 101 times.
foreach(call "sigaction#1" "sigaction#2" setitimer "sigprocmask#1" "sigprocmask#2" "clock_gettime#1"
             "clock_gettime#2" "clock_gettime#50" "clock_gettime#101")
  string(REGEX REPLACE "#.*" "" name "${call}")
  scripted("fail=${call}" 1 "" "profile-frequency: ${name}: Operation not permitted\n" --measure=0.1)
endforeach()

# timers(<log regex> <argument>...): runs the stand-in's copy with its log
# on and checks the timers it set: only those a user sees it touch.
set(log "${WORK_DIR}/calls.log")
function(timers regex)
  file(REMOVE "${log}")
  set(ENV{PROF_FREQ_STAND_IN_LOG} "${log}")
  execute_process(COMMAND "${program}" ${ARGN} OUTPUT_QUIET ERROR_QUIET)
  unset(ENV{PROF_FREQ_STAND_IN_LOG})
  set(made "")
  if(EXISTS "${log}")
    file(READ "${log}" made)
  endif()
  if(NOT made MATCHES "${regex}")
    set(faults "${faults}profile-frequency-stand-in ${ARGN}: the timers set were\n${made}expected ${regex}\n"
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
  execute_process(COMMAND "${PROBE}" spent "${STAND_IN}" ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  if(NOT out MATCHES "cpu: ([0-9]+) us\n$")
    message(FATAL_ERROR "${CHECK}: probe spent ${ARGN}: ${out}${err}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()
set(ENV{PROF_FREQ_STAND_IN} step=0)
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
  if(NOT err MATCHES "^profile-frequency: 0 SIGPROF in 0\\.30[0-9] s of CPU time: no rate\n$")
    set(faults "${faults}profile-frequency-stand-in --measure=0.3 with no SIGPROF: stderr ${err}\n")
    break()
  endif()
  if(waited STREQUAL "" OR run LESS waited)
    set(waited ${run})
  endif()
  if(NOT waited LESS least AND NOT waited GREATER most)
    break()
  endif()
endforeach()
unset(ENV{PROF_FREQ_STAND_IN})
if(waited LESS least OR waited GREATER most)
  set(faults "${faults}--measure=0.3 with no SIGPROF spent ${waited} us of CPU time, not ${least} to ${most} us\n")
endif()

if(faults)
  message(FATAL_ERROR "${CHECK}:\n${faults}")
endif()
message(STATUS "${CHECK}: the plain run and every option answered as documented, the stand-in's copy to the byte; "
               "--measure=0.3 with no SIGPROF spent ${waited} us, --version at most ${base} us")
