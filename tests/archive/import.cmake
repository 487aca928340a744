# Builds the fixture import/, whose program imports __profile_frequency from a
# shared object, and requires the check to have refused it with its message
# and deleted it, so that it never ran; then runs the check with KEEP on the
# fixtures imports/, never run, which it must refuse, unversioned and at a
# version, and leave in place, or pass, for one that defines its own:
#   cmake -DBUILD=<build-under-test.cmake> -DWORK_DIR= -P import.cmake
set(CHECK archive.import-refused)
include("${CMAKE_CURRENT_LIST_DIR}/../harness/check-script.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
try_build("${CMAKE_CURRENT_LIST_DIR}/import" "${WORK_DIR}")
# CMake wraps a message at the width of the line it was raised on.
string(REGEX REPLACE "[ \n]+" " " said "${build_output}")
if(build_status EQUAL 0 OR NOT said MATCHES "imports __profile_frequency from a shared object")
  message(FATAL_ERROR "${CHECK}: the importing program was not refused (${build_status}):\n${build_output}")
endif()
if(EXISTS "${WORK_DIR}/imports")
  message(FATAL_ERROR "${CHECK}: the refused program was left where something could run it")
endif()
if(NOT EXISTS "${WORK_DIR}/libelsewhere.so")
  message(FATAL_ERROR "${CHECK}: the fixture's shared object was not built, so nothing was proven:\n${build_output}")
endif()
message(STATUS "${CHECK}: a program importing the routine from a shared object is refused and deleted unrun")

set(kept "${WORK_DIR}/kept")
build_project("${CMAKE_CURRENT_LIST_DIR}/imports" "${kept}")
run("${PROF_FREQ_READELF}" --dyn-syms -W "${kept}/imports-versioned")
if(NOT run_output MATCHES " UND +__profile_frequency@PROF_FREQ_ELSEWHERE_1")
  message(FATAL_ERROR "${CHECK}: imports-versioned shows no versioned import, so nothing was proven:\n${run_output}")
endif()
foreach(program imports imports-versioned defines)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DREADELF=${PROF_FREQ_READELF}" "-DPROGRAM=${kept}/${program}" -DKEEP=ON -P
            "${CMAKE_CURRENT_LIST_DIR}/../harness/check-imports.cmake"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " said "${out}")
  if(program STREQUAL "defines")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${CHECK}: the check refused ${program}, which imports nothing (${status}):\n${out}")
    endif()
  elseif(status EQUAL 0 OR NOT said MATCHES "${program} imports __profile_frequency from a shared object")
    message(FATAL_ERROR "${CHECK}: the check did not refuse ${program} (${status}):\n${out}")
  elseif(NOT EXISTS "${kept}/${program}")
    message(FATAL_ERROR "${CHECK}: the check deleted ${program}, though told to keep it")
  endif()
endforeach()
message(STATUS "${CHECK}: with KEEP, unversioned and versioned imports are refused and left in place, and a program "
               "defining its own passes")
