# Checks the outside symbols of the unit's archive:
#   cmake -DNM=<nm> -DREADELF=<readelf> -DARCHIVE=<libprof-freq.a> [-DEXTRA_UNDEFINED=<regex>]
#         -P check-symbols.cmake
# It must define __profile_frequency, unmangled, and need exactly setitimer and
# mcount, besides what the toolchain resolves itself (the GOT, i386 PC thunks)
# and, in an instrumented build, what EXTRA_UNDEFINED matches. And it must hold
# no data or bss at all: the routine keeps no state, not even a local static
# that nm -g would not list.
foreach(var NM READELF ARCHIVE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check-symbols: ${var} is not set")
  endif()
endforeach()

execute_process(
  COMMAND "${NM}" -g --format=posix "${ARCHIVE}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check-symbols: ${NM} failed on ${ARCHIVE}")
endif()

set(defined)
set(undefined)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Members are headed "archive[member]:"; symbols read "name type [value size]".
  if(line MATCHES ":$")
    continue()
  endif()
  if(line MATCHES "^([^ ]+) ([A-Za-z])( |$)")
    set(name "${CMAKE_MATCH_1}")
    set(type "${CMAKE_MATCH_2}")
    if(type STREQUAL "U" OR type STREQUAL "w" OR type STREQUAL "v")
      if(name STREQUAL "_GLOBAL_OFFSET_TABLE_")
        continue()
      endif()
      if(DEFINED EXTRA_UNDEFINED AND NOT EXTRA_UNDEFINED STREQUAL "" AND name MATCHES "${EXTRA_UNDEFINED}")
        continue()
      endif()
      list(APPEND undefined "${name}")
    elseif(NOT name MATCHES "^__x86\\.get_pc_thunk\\.")
      list(APPEND defined "${name}:${type}")
    endif()
  endif()
endforeach()
list(SORT undefined)
list(REMOVE_DUPLICATES undefined)

set(failed FALSE)
if(NOT defined STREQUAL "__profile_frequency:T")
  message(SEND_ERROR "defined: expected exactly __profile_frequency (text), got '${defined}'")
  set(failed TRUE)
endif()
if(NOT undefined STREQUAL "mcount;setitimer")
  message(SEND_ERROR "undefined: expected exactly mcount and setitimer, got '${undefined}'")
  set(failed TRUE)
endif()
# Section headers read "[ n] name type address offset size ...".
execute_process(
  COMMAND "${READELF}" -S -W "${ARCHIVE}"
  OUTPUT_VARIABLE sections
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check-symbols: ${READELF} failed on ${ARCHIVE}")
endif()
set(text_seen FALSE)
string(REPLACE "\n" ";" lines "${sections}")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *\\[ *[0-9]+\\] +([^ ]+) +[^ ]+ +[0-9a-f]+ +[0-9a-f]+ +([0-9a-f]+) +[0-9a-f]+ +([A-Za-z]*) +[0-9]+ +[0-9]+ +[0-9]+$")
    set(name "${CMAKE_MATCH_1}")
    set(size "${CMAKE_MATCH_2}")
    set(flags "${CMAKE_MATCH_3}")
    if(name STREQUAL ".text")
      set(text_seen TRUE)
    endif()
    # Writable memory is state, whatever its name. Sanitizers add their own
    # (check descriptors, constructor tables), so instrumented builds skip this.
    if(flags MATCHES "W" AND NOT size MATCHES "^0+$" AND NOT EXTRA_UNDEFINED)
      message(SEND_ERROR "state: writable section ${name} holds 0x${size} bytes; the routine must keep no data")
      set(failed TRUE)
    endif()
  endif()
endforeach()
if(NOT text_seen)
  message(SEND_ERROR "state: no .text section header understood in the output of ${READELF} -S")
  set(failed TRUE)
endif()

if(failed)
  message(FATAL_ERROR "check-symbols: ${ARCHIVE} has the wrong outside symbols")
endif()
message(STATUS "check-symbols: ${ARCHIVE} defines __profile_frequency and needs mcount, setitimer, and holds no data")
