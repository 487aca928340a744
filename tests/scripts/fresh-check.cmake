# scripts/fresh-check's bookkeeping, on a copy of the script with the README
# and its reader, and with stub-root.sh standing in for every root
# (--stub): no root is made and nothing is installed.
# - --plan passes on the README as it stands;
# - a run where every command works passes, one line and one count a step of
#   the plan, on both modes;
# - a command that fails, a program that prints nothing, a scripts/run that
#   does not stop on the 32-bit root, and a README whose "Here it prints:"
#   block is not what scripts/run prints each fail their steps, and the run,
#   whose line names the part that failed and shows what it printed, and
#   whose last line counts them;
# - a README command that no step replays fails the plan and the run before
#   any step.
#   cmake -DBUILD=<build-under-test.cmake> -DWORK_DIR=<dir> -P fresh-check.cmake
set(CHECK scripts.fresh-check)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../harness/readme.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
get_filename_component(cmake_dir "${CMAKE_COMMAND}" DIRECTORY)
file(READ "${PROF_FREQ_SOURCE_DIR}/README.md" readme)

# tree(<name> <README text>): a checkout of the script, its reader and the
# README given, in WORK_DIR/<name>.
function(tree name text)
  file(COPY "${PROF_FREQ_SOURCE_DIR}/scripts/fresh-check" DESTINATION "${WORK_DIR}/${name}/scripts")
  file(COPY "${PROF_FREQ_SOURCE_DIR}/tests/harness/readme.cmake" DESTINATION "${WORK_DIR}/${name}/tests/harness")
  file(WRITE "${WORK_DIR}/${name}/README.md" "${text}")
endfunction()

# fresh_check(<tree> <argument>...): runs the tree's scripts/fresh-check,
# with what a stub root reads (stub-root.sh); sets status and output.
function(fresh_check name)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PATH=${cmake_dir}:$ENV{PATH}" "STUB_MODE=${MODE}"
                          "STUB_FAULT=${FAULT}" "STUB_HZ=${HZ}" "STUB_WORK=${WORK_DIR}"
                          "${WORK_DIR}/${name}/scripts/fresh-check" ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(status "${status}" PARENT_SCOPE)
  set(output "${out}" PARENT_SCOPE)
endfunction()

# stub_run(<case> <tree> <mode> <fault>): fresh-check --stub of the mode,
# with a stub root of that mode and fault.
function(stub_run case name MODE FAULT)
  fresh_check(${name} --arch ${MODE} --stub "${CMAKE_CURRENT_LIST_DIR}/stub-root.sh" --work "${WORK_DIR}/work-${case}")
  set(status "${status}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

# expect(<case> <status> <text>...): the run exited <status> and printed
# each text.
function(expect case want)
  if(NOT status EQUAL want)
    message(FATAL_ERROR "${CHECK}: ${case}: fresh-check exited ${status}, not ${want}:\n${output}")
  endif()
  foreach(text IN LISTS ARGN)
    string(FIND "${output}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${CHECK}: ${case}: fresh-check did not print\n${text}\nin\n${output}")
    endif()
  endforeach()
endfunction()

# oks(<count>): the run printed <count> lines of a step that passed.
function(oks count)
  string(REGEX MATCHALL "(^|\n)fresh-check: [a-z0-9]+ [a-z0-9]+: [a-z]+ [^\n]*: ok \\([0-9]+ s\\)" lines "${output}")
  list(LENGTH lines n)
  if(NOT n EQUAL count)
    message(FATAL_ERROR "${CHECK}: ${n} steps passed, not ${count}:\n${output}")
  endif()
endfunction()

# What the stub roots print: the README's block of scripts/run's output, and
# its tick.
readme_read("${PROF_FREQ_SOURCE_DIR}/README.md")
if(NOT readme_outputs EQUAL 1 OR NOT readme_output_1_of STREQUAL "scripts/run")
  message(FATAL_ERROR "${CHECK}: the README shows no block of what scripts/run prints")
endif()
file(WRITE "${WORK_DIR}/output.txt" "${readme_output_1}")
string(REGEX REPLACE "[ \n]+" " " prose "${readme}")
if(NOT prose MATCHES "\\(([0-9]+) Hz here\\)")
  message(FATAL_ERROR "${CHECK}: the README gives no tick")
endif()
set(HZ ${CMAKE_MATCH_1})

tree(tree "${readme}")
set(MODE "")
set(FAULT "")
fresh_check(tree --plan)
expect("--plan" 0)
foreach(mode amd64 i386)
  string(REGEX MATCHALL "(^|\n)${mode} [a-z0-9]+: step " found "${output}")
  list(LENGTH found steps_${mode})
  if(steps_${mode} LESS 3)
    message(FATAL_ERROR "${CHECK}: --plan gives ${steps_${mode}} steps for ${mode}:\n${output}")
  endif()
endforeach()

stub_run(passes tree amd64 "")
expect("every command works" 0 "fresh-check: amd64: every step passed (${steps_amd64} steps, ")
oks(${steps_amd64})
stub_run(passes-i386 tree i386 "")
expect("every command works, i386" 0 "fresh-check: i386: every step passed (${steps_i386} steps, ")
oks(${steps_i386})

stub_run(fails tree amd64 "fail scripts/package")
expect("a command fails" 1 "fresh-check: amd64 packages: root scripts/package: FAILED at 'scripts/package' (exit 3, "
       "    it printed:\n      stub: scripts/package fails\n" "fresh-check: amd64: FAILED: 1 of ${steps_amd64} steps (")
math(EXPR passed "${steps_amd64} - 1")
oks(${passed})

stub_run(silent tree amd64 "silent ./a.out")
expect("app.c prints nothing" 1
       "fresh-check: amd64 packages: root cc app.c -lprof-freq: FAILED at 'expect line '-?[0-9]+ Hz'' (after './a.out', "
       "fresh-check: amd64 packages: root cc -m32 app.c -lprof-freq: FAILED at 'expect line '-?[0-9]+ Hz'' (after './a.out', "
       "    it printed nothing\n" "fresh-check: amd64: FAILED: 2 of ${steps_amd64} steps (")

stub_run(runs-on-i386 tree i386 "silent scripts/run")
expect("scripts/run goes on, on i386" 1 "FAILED at 'expect exit 1' ('scripts/run' exited 0, "
       "fresh-check: i386: FAILED: 1 of ${steps_i386} steps (")

string(REGEX MATCH "^[^\n]+" first "${readme_output_1}")
string(REPLACE "\n${first}\n" "\nother: ${first}\n" other "${readme}")
tree(other-output "${other}")
stub_run(other-output other-output amd64 "")
expect("the README shows other output" 1
       "fresh-check: amd64 checkout: root scripts/run: FAILED at 'expect tail output-1.txt' (after 'scripts/run', "
       "    the README shows:\n      other: ${first}\n" "fresh-check: amd64: FAILED: 2 of ${steps_amd64} steps (")

string(REPLACE "\n```sh\nscripts/test\n```\n" "\n```sh\nscripts/test\nscripts/test --frobnicate\n```\n" unreplayed "${readme}")
if(unreplayed STREQUAL readme)
  message(FATAL_ERROR "${CHECK}: the README shows no ```sh block of scripts/test to add a command to")
endif()
tree(unreplayed "${unreplayed}")
set(missing "fresh-check: the README shows 'scripts/test --frobnicate', which no step replays as written")
fresh_check(unreplayed --plan)
expect("--plan, a command not replayed" 1 "${missing}")
stub_run(unreplayed unreplayed amd64 "")
expect("a command not replayed" 1 "${missing}")
oks(0)
message(STATUS "${CHECK}: the plan replays the README; ${steps_amd64} and ${steps_i386} steps counted; "
               "each failure fails its step and the run")
