# The gates' tools. clang-tidy (.clang-tidy: its findings are errors) and
# cppcheck check every C and C++ compile of the targets that follow, and fail
# it on a finding; the others run as the tests of gates/.
find_program(CLANG_TIDY_EXECUTABLE NAMES clang-tidy-14 clang-tidy)
find_program(CPPCHECK_EXECUTABLE NAMES cppcheck)
find_program(CLANG_FORMAT_EXECUTABLE NAMES clang-format-14 clang-format)
find_program(MANDOC_EXECUTABLE NAMES mandoc)
find_program(SHELLCHECK_EXECUTABLE NAMES shellcheck)
prof_freq_tests_need(gates "clang-tidy, cppcheck, clang-format, mandoc and shellcheck (scripts/setup test installs them)"
                     CLANG_TIDY_EXECUTABLE CPPCHECK_EXECUTABLE CLANG_FORMAT_EXECUTABLE MANDOC_EXECUTABLE
                     SHELLCHECK_EXECUTABLE)
set(prof_freq_gates ${prof_freq_have})
if(prof_freq_gates)
  set(CMAKE_C_CLANG_TIDY "${CLANG_TIDY_EXECUTABLE}" --quiet)
  set(CMAKE_CXX_CLANG_TIDY ${CMAKE_C_CLANG_TIDY})
  # cppcheck does not expand GoogleTest's assertion macros, so it takes the
  # fields of the tables' rows, read only inside them, for unused.
  set(CMAKE_C_CPPCHECK "${CPPCHECK_EXECUTABLE}" --enable=warning,style,performance,portability --error-exitcode=1
                       --inline-suppr --quiet --suppress=missingIncludeSystem)
  set(CMAKE_CXX_CPPCHECK ${CMAKE_C_CPPCHECK} --std=c++17 --library=googletest
                         --suppress=unusedStructMember:${PROJECT_SOURCE_DIR}/tests/stand-in/stand-in-test.cc
                         --suppress=unusedStructMember:${PROJECT_SOURCE_DIR}/tests/command/report-test.cc)
endif()
