# The import check (harness/check-imports.cmake) on importers/, never run:
# after the link of refused it must refuse and delete it; with KEEP, refuse
# imports and imports-versioned and leave them in place, and pass defines:
#   cmake -DBUILD=<build-under-test.cmake> -DWORK_DIR= -P import-refused.cmake
set(CHECK archive.import-refused)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
build_project("${CMAKE_CURRENT_LIST_DIR}/importers" "${WORK_DIR}")
run("${PROF_FREQ_READELF}" --dyn-syms -W "${WORK_DIR}/imports-versioned")
if(NOT run_output MATCHES " UND +__profile_frequency@PROF_FREQ_ELSEWHERE_1")
  message(FATAL_ERROR "${CHECK}: imports-versioned shows no versioned import, so nothing was proven:\n${run_output}")
endif()

# CMake wraps a message at the width of the line it was raised on.
set(refusal "imports __profile_frequency from a shared object")
foreach(program refused imports imports-versioned defines)
  set(check "${CMAKE_COMMAND}" "-DREADELF=${PROF_FREQ_READELF}" "-DPROGRAM=${WORK_DIR}/${program}" -DKEEP=ON -P
            "${CMAKE_CURRENT_LIST_DIR}/../harness/check-imports.cmake")
  if(program STREQUAL "refused")
    set(check "${CMAKE_COMMAND}" --build "${WORK_DIR}" --target refused)
  endif()
  execute_process(COMMAND ${check} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " said "${out}")
  if(program STREQUAL "defines")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${CHECK}: the check refused defines, which imports nothing (${status}):\n${out}")
    endif()
  elseif(status EQUAL 0 OR NOT said MATCHES "${program} ${refusal}")
    message(FATAL_ERROR "${CHECK}: the check did not refuse ${program} (${status}):\n${out}")
  elseif(program STREQUAL "refused" AND EXISTS "${WORK_DIR}/refused")
    message(FATAL_ERROR "${CHECK}: the refused program was left where something could run it")
  elseif(NOT program STREQUAL "refused" AND NOT EXISTS "${WORK_DIR}/${program}")
    message(FATAL_ERROR "${CHECK}: the check deleted ${program}, though told to keep it")
  endif()
endforeach()
message(STATUS "${CHECK}: a program that imports the routine is refused and deleted unrun after its link; with KEEP, "
               "unversioned and versioned imports are refused and left in place, and one that defines its own passes")
