# Checks how profile-frequency answers a plain run and its options: each
# case's exit status and both of its streams; then, in the copies linked with
# the stand-in, the exact lines of a non-zero rate, of --measure and of a
# refused setitimer, and the timer calls behind each:
#   cmake -DBUILD=<build-under-test.cmake> -DCOMMAND=<profile-frequency>
#         -DANSWERS=<copy reading back 4 ms> -DREFUSED=<copy refused EPERM> -DWORK_DIR=<scratch> -P command.cmake
set(CHECK command.options)
include("${CMAKE_CURRENT_LIST_DIR}/../common/run.cmake")
foreach(copy COMMAND ANSWERS REFUSED)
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
# must be empty.
function(expect exit stdout_regex stderr_regex)
  execute_process(
    COMMAND "${program}" ${ARGN}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  get_filename_component(name "${program}" NAME)
  set(case "${name} ${ARGN}")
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
set(usage "^usage: profile-frequency \\[--help \\| --version \\| --measure\\[=SECONDS\\]\\] \\[--\\]\n.*0 Hz means.*")
set(usage "${usage}--measure .*SECONDS of CPU time \\(0\\.1 to 60, by default 1\\)")
set(plain "^profiling frequency: (0 Hz \\(no usable interval\\)|[1-9][0-9]* Hz)\n$")
expect(0 "${usage}" "" --help)
expect(0 "${usage}" "" --help --)
expect(0 "^profile-frequency \\(prof-freq\\) ${version_regex}\n$" "" --version)
expect(0 "^profile-frequency \\(prof-freq\\) ${version_regex}\n$" "" --version --)
expect(0 "${plain}" "")
expect(0 "${plain}" "" --) # "--" ends the options, and none came

foreach(bad --hepl -h help - --measur --measure2 -measure)
  refused(${bad} ${bad})
endforeach()
refused(extra --version extra)
refused(one one two)
refused(--version --help --version) # one option at most
refused(--help --measure --help)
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

foreach(seconds "" 0 0.0 0.09 0.099999999 60.000000001 60.1 61 100000000000000000000 1e0 -1 +1 .5 1. 1.2.3 abc
                " 1" "1 " 0x10 1.0000000001 inf nan "1\n")
  string(REPLACE "\n" "\\012" shown "${seconds}")
  set(message "profile-frequency: invalid seconds in '--measure=${shown}' ")
  string(APPEND message "(a decimal number from 0.1 to 60; see --help)\n")
  expect_exactly(2 "" "${message}" "--measure=${seconds}")
endforeach()

# Output that cannot be written, whether found when it is flushed or when
# standard output is closed, is a failure, not a success: --measure too, once
# it has spent its CPU time.
foreach(args "" --help --version --measure=0.1)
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

# calls(<expected log> <argument>...): runs the program with the stand-in's
# log on and checks the timer calls it made, in order.
set(log "${WORK_DIR}/calls.log")
function(calls expected)
  file(REMOVE "${log}")
  set(ENV{PROF_FREQ_STAND_IN_LOG} "${log}")
  execute_process(COMMAND "${program}" ${ARGN} OUTPUT_QUIET ERROR_QUIET)
  unset(ENV{PROF_FREQ_STAND_IN_LOG})
  set(made "")
  if(EXISTS "${log}")
    file(READ "${log}" made)
  endif()
  if(NOT made STREQUAL expected)
    get_filename_component(name "${program}" NAME)
    set(faults "${faults}${name} ${ARGN}: the timer calls were\n${made}expected\n${expected}" PARENT_SCOPE)
  endif()
endfunction()

# The stand-in's 4 ms read-back is the one non-zero rate this command prints
# where Linux answers 0.
set(program "${ANSWERS}")
expect_exactly(0 "profiling frequency: 250 Hz\n" "")
expect_exactly(0 "profiling frequency: 250 Hz\n" "" --)
calls("ITIMER_REAL 0.000001 0.000000\nITIMER_REAL 0.000000 0.000000\n")
# Each read of the stand-in's clock moves it 4 ms and raises SIGPROF while
# the timer is armed. The span starts at the second read, the first after a
# SIGPROF (count 1), and ends at the read after the one that reached the span
# asked for, blocked, whose SIGPROF is left pending: with the default
# disposition put back too early, it would end the command.
expect_exactly(0 "profiling sample rate: 250 Hz (251 SIGPROF in 1.004 s of CPU time)\n" "" --measure)
expect_exactly(0 "profiling sample rate: 250 Hz (26 SIGPROF in 0.104 s of CPU time)\n" "" --measure=0.1)
expect_exactly(0 "profiling sample rate: 250 Hz (126 SIGPROF in 0.504 s of CPU time)\n" "" --measure=0.5 --)
expect_exactly(0 "profiling sample rate: 250 Hz (15001 SIGPROF in 60.004 s of CPU time)\n" "" --measure=60)
expect_exactly(0 "profiling sample rate: 250 Hz (26 SIGPROF in 0.104 s of CPU time)\n" "" --measure=0.100000000)
# Armed, disarmed, put back as found (3 s ahead); the routine, and so
# ITIMER_REAL, never called.
calls("ITIMER_PROF 0.000001 0.000001\nITIMER_PROF 0.000000 0.000000\nITIMER_PROF 0.000000 3.000000\n" --measure)
execute_process(COMMAND "${ANSWERS}" OUTPUT_FILE /dev/full RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status STREQUAL "1" OR NOT err STREQUAL "profile-frequency: write error: No space left on device\n")
  set(faults "${faults}profile-frequency-answers > /dev/full: exit status ${status}; stderr: ${err}\n")
endif()

# A refused setitimer is not "no usable interval": nothing on standard
# output, the reason on standard error, exit status 1.
set(program "${REFUSED}")
expect_exactly(1 "" "profile-frequency: setitimer: Operation not permitted\n")
expect_exactly(1 "" "profile-frequency: setitimer: Operation not permitted\n" --measure)
expect(0 "${usage}" "" --help)
calls("ITIMER_REAL 0.000001 0.000000\n")
calls("ITIMER_PROF 0.000001 0.000001\n" --measure)

if(faults)
  message(FATAL_ERROR "${CHECK}:\n${faults}")
endif()
message(STATUS "${CHECK}: the plain run and every option answered as documented, "
               "the stand-in's copies to the byte")
