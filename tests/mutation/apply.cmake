# Makes one edit of a fault: replaces FROM by TO, literally, in FILE.
#   cmake -DFAULT=<name> -DFILE=<path> -DFROM=<text> [-DTO=<text>] -P apply.cmake
# FROM must occur exactly once in FILE; otherwise the file is left alone and
# the script fails with one line naming the fault (under CMake's own error
# heading), so that a fault list gone stale against the sources is noticed
# instead of silently testing nothing. The message starts with a space, which
# keeps CMake from wrapping it.
foreach(var FAULT FILE FROM)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR " apply: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${FILE}")
  message(FATAL_ERROR " fault ${FAULT}: no file ${FILE}")
endif()

file(READ "${FILE}" text)
string(FIND "${text}" "${FROM}" first)
string(FIND "${text}" "${FROM}" last REVERSE)
if(first EQUAL -1)
  message(FATAL_ERROR " fault ${FAULT}: '${FROM}' not found in ${FILE}")
endif()
if(NOT first EQUAL last)
  message(FATAL_ERROR " fault ${FAULT}: '${FROM}' occurs more than once in ${FILE}")
endif()

string(LENGTH "${FROM}" length)
string(SUBSTRING "${text}" 0 ${first} before)
math(EXPR rest "${first} + ${length}")
string(SUBSTRING "${text}" ${rest} -1 after)
file(WRITE "${FILE}" "${before}${TO}${after}")
