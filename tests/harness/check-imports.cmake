# Refuses a program that imports __profile_frequency from a shared object,
# unversioned or at a version: its link missed this project's archive, and
# the name binds to someone else's routine. It reads the program and never
# runs it. Run after each link of a program that a test runs, before
# anything runs it (GoogleTest's discovery included); a refused program is
# deleted, so that nothing can run it later, unless KEEP is on (for a
# program that a package installed, which its caller then does not run):
#   cmake -DREADELF=<readelf> -DPROGRAM=<program> [-DKEEP=ON] -P check-imports.cmake
# This is the one statement of the refused import: the build, the check
# scripts, debian/tests/installed and scripts/fresh-check all run it.
if(KEEP)
  set(fate "left in place, unrun")
else()
  set(fate "deleted unrun")
endif()
execute_process(
  COMMAND "${READELF}" --dyn-syms -W "${PROGRAM}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE symbols
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  if(NOT KEEP)
    file(REMOVE "${PROGRAM}")
  endif()
  message(FATAL_ERROR "check-imports: readelf cannot read ${PROGRAM}, which was ${fate}:\n${errors}")
endif()
if(symbols MATCHES "UND +__profile_frequency(@|\n| )")
  if(NOT KEEP)
    file(REMOVE "${PROGRAM}")
  endif()
  message(FATAL_ERROR "check-imports: ${PROGRAM} imports __profile_frequency from a shared object, not from this "
                      "project's archive; it was ${fate}")
endif()
