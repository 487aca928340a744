# Release gates, run as tests: every source formatted, clang-tidy and cppcheck
# clean, and the manual page lint-free.
find_program(CLANG_FORMAT_EXECUTABLE NAMES clang-format-14 clang-format REQUIRED)
find_program(CLANG_TIDY_EXECUTABLE NAMES clang-tidy-14 clang-tidy REQUIRED)
find_program(CPPCHECK_EXECUTABLE NAMES cppcheck REQUIRED)
find_program(MANDOC_EXECUTABLE NAMES mandoc REQUIRED)
if(NOT CMAKE_EXPORT_COMPILE_COMMANDS)
  message(FATAL_ERROR "PROF_FREQ_GATES needs CMAKE_EXPORT_COMPILE_COMMANDS for clang-tidy")
endif()

set(gate_dirs profiling tests tools bench)
set(sources)
set(headers)
foreach(dir IN LISTS gate_dirs)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.c" "${PROJECT_SOURCE_DIR}/${dir}/*.cc")
  list(APPEND sources ${found})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.h")
  list(APPEND headers ${found})
endforeach()

add_test(NAME gate.format COMMAND ${CLANG_FORMAT_EXECUTABLE} --dry-run -Werror ${sources} ${headers})

# Headers are checked through the sources that include them (.clang-tidy's
# HeaderFilterRegex).
add_test(NAME gate.clang-tidy COMMAND ${CLANG_TIDY_EXECUTABLE} -p ${PROJECT_BINARY_DIR} --quiet ${sources})

# cppcheck does not expand GoogleTest's assertion macros, so it takes the
# tests' record fields, read only inside them, for unused.
add_test(
  NAME gate.cppcheck
  COMMAND
    ${CPPCHECK_EXECUTABLE} --enable=warning,style,performance,portability --std=c++17 --library=googletest
    --error-exitcode=1 --inline-suppr --quiet -I ${PROJECT_SOURCE_DIR}/profiling -I ${PROJECT_SOURCE_DIR}/tests
    --suppress=missingIncludeSystem --suppress=unusedStructMember:${PROJECT_SOURCE_DIR}/tests/scripted-test.cc
    --suppress=unusedStructMember:${PROJECT_SOURCE_DIR}/tests/syscall-test.cc
    ${sources})

add_test(NAME gate.manual-page COMMAND ${CMAKE_COMMAND} -DMANDOC=${MANDOC_EXECUTABLE}
                                       -DPAGE=${PROJECT_SOURCE_DIR}/man/__profile_frequency.3 -P
                                       ${PROJECT_SOURCE_DIR}/cmake/check-manpage.cmake)
