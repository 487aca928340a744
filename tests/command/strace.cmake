# Checks, through strace, what the command does with the system calls that
# reach the kernel: each call of --measure failing in turn, and setitimer in
# the default run, each told of with exit status 1; the default run's line
# for a read-back of 4 ms; a write error found only when standard output is
# closed; the timers each action sets; and a --measure whose timer never
# fires, strace answering its setitimer without arming it: it has no rate
# after the CPU time asked for, 1 s by default, and in the scripted copy,
# which sends a SIGPROF by kill, sigqueue or tgkill at each read of the CPU
# clock, counts none of them, tells of all that came while it counted, and
# leaves the last, sent after the count stopped, blocked.
#   cmake -DBUILD=<build-under-test.cmake> -DCOMMAND=<profile-frequency> -DSCRIPTED=<the scripted copy>
#         -DSTRACE=<strace> -DWORK_DIR=<scratch> -P strace.cmake
set(CHECK command.strace)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
foreach(copy COMMAND SCRIPTED)
  run_checked("${${copy}}" --version)
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(trace_file "${WORK_DIR}/trace")
set(out_file "${WORK_DIR}/out")
set(faults)

# traced(<strace option>... <program> <argument>...): runs the program under
# strace, the trace in trace_file; sets status, out, err and trace. The
# program stops only at the calls traced (--seccomp-bpf, which needs -f; -f
# puts the process's id before each line, taken off here).
function(traced)
  execute_process(
    COMMAND "${STRACE}" -f --seccomp-bpf -qq -o "${trace_file}" -e signal=none ${ARGN}
    TIMEOUT 30
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  file(READ "${trace_file}" trace)
  string(REGEX REPLACE "(^|\n)[0-9]+ +" "\\1" trace "${trace}")
  file(WRITE "${trace_file}" "${trace}")
  foreach(variable status out err trace)
    set(${variable} "${${variable}}" PARENT_SCOPE)
  endforeach()
endfunction()

# failed(<call> <strace option>... <program> <argument>...): the call's
# failure, injected, is told of, and nothing is printed.
function(failed call)
  traced(${ARGN})
  if(NOT status STREQUAL "1" OR NOT out STREQUAL "" OR NOT err STREQUAL "profile-frequency: ${call}: Operation not permitted\n")
    set(faults "${faults}strace ${ARGN}: exit status ${status}, expected 1\n  stdout: ${out}\n  stderr: ${err}\n" PARENT_SCOPE)
  endif()
endfunction()

# The calls --measure makes about SIGPROF, its timer and its CPU clock, found
# in its trace (a sanitizer's run time makes calls of its own); each then
# fails in a run of its own, at the same place in the sequence.
traced(-e trace=rt_sigaction,rt_sigprocmask,setitimer,/^clock_gettime "${COMMAND}" --measure=0.1)
set(ours "^(rt_sigaction\\(SIGPROF|rt_sigprocmask\\(SIG_(UN)?BLOCK, \\[PROF\\]|setitimer\\(ITIMER_PROF")
string(APPEND ours "|clock_gettime(64)?\\(CLOCK_PROCESS_CPUTIME_ID)")
set(names rt_sigaction rt_sigprocmask setitimer clock_gettime)
foreach(name IN LISTS names)
  file(STRINGS "${trace_file}" calls_${name} REGEX "^${name}")
endforeach()
set(sequence "${trace}")
foreach(name IN LISTS names)
  set(at 0)
  set(found 0)
  foreach(call IN LISTS calls_${name})
    math(EXPR at "${at} + 1")
    if(call MATCHES "${ours}" AND found LESS 2) # the CPU clock's first two reads, and every other call
      math(EXPR found "${found} + 1")
      string(REGEX REPLACE "^rt_" "" call "${name}")
      failed(${call} -e trace=/^${name} -e inject=/^${name}:error=EPERM:when=${at} "${COMMAND}" --measure=0.1)
    elseif(found EQUAL 2)
      break()
    endif()
  endforeach()
  if(NOT found EQUAL 2 AND NOT (name STREQUAL "setitimer" AND found EQUAL 1))
    string(APPEND faults "--measure made ${found} of its ${name} calls; its trace:\n${sequence}\n")
  endif()
endforeach()
failed(setitimer -e trace=setitimer -e inject=setitimer:error=EPERM "${COMMAND}")
# The one non-zero rate the default run prints here: strace pokes a 4 ms
# interval into the read-back's record, four fields of a pointer's size.
string(REPEAT "00" ${PROF_FREQ_POINTER_SIZE} zero)
math(EXPR rest "${PROF_FREQ_POINTER_SIZE} - 2")
string(REPEAT "00" ${rest} rest)
traced(-e trace=setitimer -e inject=setitimer:when=2:poke_exit=@arg3=${zero}a00f${rest}${zero}${zero} "${COMMAND}")
if(NOT status STREQUAL "0" OR NOT out STREQUAL "profiling frequency: 250 Hz\n" OR NOT err STREQUAL "")
  string(APPEND faults "the default run, its read-back 4 ms: exit status ${status}\n  stdout: ${out}\n  stderr: ${err}\n")
endif()

# The timers each action sets: only those that a user sees it touch.
set(real "^(setitimer\\(ITIMER_REAL, [^\n]*\n)+$")
foreach(case "|${real}" "--tick|^$" "--help|^$" "--version|^$")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 args)
  list(GET case 1 regex)
  traced(-e trace=setitimer "${COMMAND}" ${args})
  if(NOT trace MATCHES "${regex}")
    string(APPEND faults "profile-frequency ${args}: the timers set were\n${trace}expected ${regex}\n")
  endif()
endforeach()

# A timer that never fires: ITIMER_PROF armed as --measure asks (every 1 us),
# the seconds spent, no rate.
traced(-e trace=setitimer -e inject=setitimer:retval=0 "${COMMAND}" --measure)
set(armed "^setitimer\\(ITIMER_PROF, \\{it_interval=\\{tv_sec=0, tv_usec=1\\}, it_value=\\{tv_sec=0, tv_usec=1\\}\\}, NULL\\)")
if(NOT status STREQUAL "1" OR NOT out STREQUAL "" OR NOT err MATCHES "^profile-frequency: 0 SIGPROF in 1\\.0[0-9]+ s of CPU time: no rate\n$"
   OR NOT trace MATCHES "${armed} = 0 \\(INJECTED\\)\n$")
  string(APPEND faults "--measure with no SIGPROF: exit status ${status}\n  stdout: ${out}\n  stderr: ${err}\n  trace: ${trace}\n")
endif()
# The scripted copy's first is sent while SIGPROF is still ignored, the last
# after the count stopped: all the others are told of.
foreach(how kill sigqueue tgkill)
  set(ENV{PROF_FREQ_SCRIPT} "foreign=${how}")
  traced(-e trace=setitimer -e inject=setitimer:retval=0 "${SCRIPTED}" --measure=0.1)
  set(told "^profile-frequency: warning: ([0-9]+) SIGPROF not from the timer, not counted: the rate may be low\n")
  string(APPEND told "profile-frequency: 0 SIGPROF in 0\\.1[0-9]+ s of CPU time: no rate\nscripted: ([0-9]+) SIGPROF sent\n$")
  set(counted -1)
  if(err MATCHES "${told}")
    math(EXPR counted "${CMAKE_MATCH_2} - ${CMAKE_MATCH_1}")
  endif()
  if(NOT status STREQUAL "1" OR NOT out STREQUAL "" OR NOT counted EQUAL 2)
    string(APPEND faults "--measure=0.1 sent SIGPROF by ${how}: exit status ${status}\n  stdout: ${out}\n  stderr: ${err}\n")
  endif()
endforeach()
unset(ENV{PROF_FREQ_SCRIPT})

# A write error that shows only at the close: strace fails with EIO the close
# of the file that standard output names, after every write to it succeeded.
foreach(args "" --help --version --tick)
  execute_process(
    COMMAND "${STRACE}" -qq -o /dev/null -P "${out_file}" -e trace=close -e inject=close:error=EIO "${COMMAND}" ${args}
    OUTPUT_FILE "${out_file}"
    RESULT_VARIABLE status
    ERROR_VARIABLE err)
  file(READ "${out_file}" written)
  if(NOT status STREQUAL "1" OR NOT err STREQUAL "profile-frequency: write error: Input/output error\n" OR written STREQUAL "")
    string(APPEND faults "profile-frequency ${args}, its close failing: exit status ${status}, expected 1; stderr: ${err}; "
           "written: ${written}\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "${CHECK}:\n${faults}")
endif()
message(STATUS "${CHECK}: every call's failure, a write error at the close, the timers and a timer that never fires")
