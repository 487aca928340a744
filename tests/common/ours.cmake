# Refuses a program that imports __profile_frequency from a shared object: its
# link missed this project's archive, and the name binds to someone else's
# routine. Run after each link of a program that a test runs, before anything
# runs it (GoogleTest's discovery included); a refused program is deleted, so
# that nothing can run it later:
#   cmake -DREADELF=<readelf> -DPROGRAM=<program> -P ours.cmake
execute_process(
  COMMAND "${READELF}" --dyn-syms -W "${PROGRAM}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE symbols
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE "${PROGRAM}")
  message(FATAL_ERROR "ours: readelf cannot read ${PROGRAM}, which was deleted unrun:\n${errors}")
endif()
if(symbols MATCHES "UND +__profile_frequency(@|\n| )")
  file(REMOVE "${PROGRAM}")
  message(FATAL_ERROR "ours: ${PROGRAM} imports __profile_frequency from a shared object, not from this "
                      "project's archive; it was deleted unrun")
endif()
