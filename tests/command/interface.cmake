# Checks how profile-frequency answers a run with no option and its options:
# each case's exit status and both of its streams, --tick against the
# kernel's own resolution as the runner reads it, and write errors at the
# flush; then, in the scripted copy (scripted.cc), what the kernel cannot be
# made to do: clock_getres and the monotonic clock failing, a SIGPROF left
# pending at the start, and one SIGPROF sent by kill(2) while the real timer
# fires:
#   cmake -DBUILD=<build-under-test.cmake> -DCOMMAND=<profile-frequency>
#         -DSCRIPTED=<the scripted copy> -DRUNNER=<runner> -P interface.cmake
set(CHECK command.interface)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
foreach(copy COMMAND SCRIPTED)
  run_checked("${${copy}}" --version)
endforeach()
set(faults)

# expect(<exit> <stdout regex> <stderr regex> <argument>...): runs the
# program that the variable program names; an empty regex means that stream
# must be empty. Each run takes under a second, unless it hangs.
function(expect exit out_regex err_regex)
  execute_process(
    COMMAND "${program}" ${ARGN}
    TIMEOUT 10
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  set(found)
  if(NOT status STREQUAL "${exit}")
    list(APPEND found "exit status ${status}, expected ${exit}")
  endif()
  foreach(stream out err)
    if("${${stream}_regex}" STREQUAL "" AND NOT "${${stream}}" STREQUAL "")
      list(APPEND found "std${stream} should be empty")
    elseif(NOT "${${stream}_regex}" STREQUAL "" AND NOT "${${stream}}" MATCHES "${${stream}_regex}")
      list(APPEND found "std${stream} does not match ${${stream}_regex}")
    endif()
  endforeach()
  if(found)
    list(JOIN found "; " found)
    set(faults "${faults}$ENV{PROF_FREQ_SCRIPT} ${program} ${ARGN}: ${found}\n  stdout: ${out}\n  stderr: ${err}\n"
        PARENT_SCOPE)
  endif()
endfunction()

# refused(<message> <argument>...): refused with exit status 2 and that
# message, the argument's part of it quoted.
function(refused message)
  string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" message "${message}")
  expect(2 "" "^profile-frequency: ${message}\n$" ${ARGN})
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

# --tick: the kernel's resolution, to the nanosecond, and its rate, rounded
# to the nearest hertz.
execute_process(COMMAND "${RUNNER}" resolution OUTPUT_VARIABLE ns RESULT_VARIABLE status)
string(STRIP "${ns}" ns)
if(NOT status STREQUAL "0" OR NOT ns MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "${CHECK}: runner resolution: ${ns}")
endif()
math(EXPR hz "(2000000000 + ${ns}) / (2 * ${ns})")
math(EXPR whole "${ns} / 1000000000")
math(EXPR part "${ns} % 1000000000 + 1000000000") # its nine digits after a 1
string(SUBSTRING "${part}" 1 9 part)
expect(0 "^kernel tick: ${hz} Hz \\(CLOCK_MONOTONIC_COARSE resolution ${whole}\\.${part} s\\)\n$" "" --tick)

foreach(bad --hepl -h help - --measur --measure2 -measure --tic --tick=1 -tick)
  refused("unknown argument '${bad}' (see --help)" ${bad})
endforeach()
refused("unknown argument 'extra' (see --help)" --version extra)
refused("unknown argument 'one' (see --help)" one two)
refused("unknown argument '2' (see --help)" --measure 2) # the seconds go after "=", in the same argument
refused("unknown argument 'x' (see --help)" -- x)
refused("unknown argument '--help' (see --help)" -- --help) # past "--", an operand
refused("unknown argument '--' (see --help)" -- --)
# Shown escaped and cut (report-test.cc holds the escaping to its table).
string(REPEAT "x" 62 x62)
refused("unknown argument 'a\\012${x62}...' (see --help)" "a\n${x62}zz")
# One option at most: a second is refused for that, whatever it is.
foreach(args "--version --help" "--help --measure" "--tick --measure" "--measure=2 --tick" "--tick --measure=abc"
             "--measure --measure=0.5" "--help --version --")
  separate_arguments(args UNIX_COMMAND "${args}")
  list(GET args 1 second)
  refused("extra option '${second}' (at most one option is taken; see --help)" ${args})
endforeach()
foreach(seconds "" 0.09 "1\n")
  string(REPLACE "\n" "\\012" shown "${seconds}")
  refused("invalid seconds in '--measure=${shown}' (a decimal number from 0.1 to 60, at most nine decimals; see --help)"
          "--measure=${seconds}")
endforeach()

# Output that cannot be written is a failure, not a success: a full file, a
# closed descriptor. --measure writes its line as --tick does (print()).
# strace.cmake checks an error found only at the close, terminal.cmake one on
# a terminal whose other end is closed.
foreach(args "" --help --version --tick)
  foreach(to "/dev/full|No space left on device" ">&-|Bad file descriptor")
    string(REPLACE "|" ";" to "${to}")
    list(GET to 0 where)
    list(GET to 1 reason)
    if(where STREQUAL "/dev/full")
      execute_process(COMMAND "${COMMAND}" ${args} OUTPUT_FILE /dev/full TIMEOUT 10 RESULT_VARIABLE status
                      ERROR_VARIABLE err)
    else()
      execute_process(COMMAND sh -c "exec \"$0\" \"$@\" >&-" "${COMMAND}" ${args} TIMEOUT 10 RESULT_VARIABLE status
                      ERROR_VARIABLE err)
    endif()
    if(NOT status STREQUAL "1" OR NOT err STREQUAL "profile-frequency: write error: ${reason}\n")
      string(APPEND faults "profile-frequency ${args} ${where}: exit status ${status}, expected 1; stderr: ${err}\n")
    endif()
  endforeach()
endforeach()

# The scripted copy. A loaded machine may leave the command less than 0.90 of
# a processor, and the warning of it.
set(program "${SCRIPTED}")
set(line "^profiling sample rate: [1-9][0-9]* Hz \\([1-9][0-9]* SIGPROF in 0\\.[0-9]+ s of CPU time, [01]\\.[0-9][0-9] ")
string(APPEND line "of a processor\\)\n$")
set(shared "(profile-frequency: warning: 0\\.[0-8][0-9] of a processor: [^\n]*\n)?")
foreach(case "fail=clock_getres|1||^profile-frequency: clock_getres: Invalid argument\n$|--tick"
             "fail=monotonic|1||^profile-frequency: clock_gettime: Operation not permitted\n$|--measure=0.1"
             "pending|0|${line}|^${shared}$|--measure=0.1" # discarded, not counted
             "foreign=kill#2|0|${line}|^profile-frequency: warning: 1 SIGPROF not from the timer, [^\n]*\n${shared}scripted: 1 SIGPROF sent\n$|--measure=0.1")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 script)
  list(GET case 1 exit)
  list(GET case 2 stdout)
  list(GET case 3 stderr)
  list(GET case 4 argument)
  set(ENV{PROF_FREQ_SCRIPT} "${script}")
  expect(${exit} "${stdout}" "${stderr}" ${argument})
endforeach()
unset(ENV{PROF_FREQ_SCRIPT})

if(faults)
  message(FATAL_ERROR "${CHECK}:\n${faults}")
endif()
message(STATUS "${CHECK}: the default run and every option answered as documented")
