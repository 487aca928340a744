# Checks what the archive holds and needs:
#   cmake -DBUILD=<build-under-test.cmake> -DARCHIVE=<libprof-freq.a> -DWORK_DIR=<dir> -P symbols.cmake
# It must hold machine code for the target, not LTO bytecode; define
# __profile_frequency, unmangled and of default visibility, which calls
# mcount before setitimer, and beside it only its hidden alias
# __profile_frequency_needs_lprof_freq, the name the header gives its
# callers; need exactly setitimer and mcount, besides what the
# toolchain resolves itself (the GOT, i386 PC thunks) and, in a sanitized
# build, the sanitizers' own run time and AddressSanitizer's indicator beside
# an exported object; hold no writable data at all, not even a local static
# that nm -g would not list; and go into a shared object that exports the
# routine and not its alias.
set(CHECK symbols)
include("${CMAKE_CURRENT_LIST_DIR}/check-script.cmake")
set(faults)

# LTO bytecode: gcc's sections, or LLVM bitcode (raw or wrapped) as a member.
file(READ "${ARCHIVE}" bytes HEX)
if(bytes MATCHES "^(..)*(4243c0de|dec0170b)")
  list(APPEND faults "a member is LLVM bitcode, not machine code")
endif()
execute_process(COMMAND "${PROF_FREQ_READELF}" -h -S -W "${ARCHIVE}" OUTPUT_VARIABLE sections ERROR_VARIABLE errors)
if(errors)
  list(APPEND faults "readelf -S: ${errors}")
endif()
if(sections MATCHES "\\.gnu\\.lto_")
  list(APPEND faults "it holds .gnu.lto_* sections: LTO bytecode, which loses the -pg call")
endif()

# Built for the target: 32-bit x86 or x86_64.
elf_target(${PROF_FREQ_POINTER_SIZE} target)
if(NOT sections MATCHES "${target}")
  list(APPEND faults "it is not built for the target (${target})")
endif()

# Section headers read "[ n] name type address offset size ...". Writable
# memory is state, whatever its name; sanitizers add their own.
set(text_seen FALSE)
string(REPLACE "\n" ";" lines "${sections}")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *\\[ *[0-9]+\\] +([^ ]+) +[^ ]+ +[0-9a-f]+ +[0-9a-f]+ +([0-9a-f]+) +[0-9a-f]+ +([A-Za-z]*) +[0-9]+ +[0-9]+ +[0-9]+$")
    set(name "${CMAKE_MATCH_1}")
    set(size "${CMAKE_MATCH_2}")
    set(flags "${CMAKE_MATCH_3}")
    if(name MATCHES "^\\.text")
      set(text_seen TRUE)
    endif()
    if(flags MATCHES "W" AND NOT size MATCHES "^0+$" AND NOT PROF_FREQ_SANITIZED)
      list(APPEND faults "writable section ${name} holds 0x${size} bytes; the routine keeps no data")
    endif()
  endif()
endforeach()
if(NOT text_seen)
  list(APPEND faults "no .text section header understood in the output of readelf -S")
endif()

# Members are headed "archive[member]:"; symbols read "name type [value size]".
run("${PROF_FREQ_NM}" -g --format=posix "${ARCHIVE}")
set(defined)
set(undefined)
string(REPLACE "\n" ";" lines "${run_output}")
foreach(line IN LISTS lines)
  if(line MATCHES ":$" OR NOT line MATCHES "^([^ ]+) ([A-Za-z])( |$)")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(type "${CMAKE_MATCH_2}")
  if(type MATCHES "^[Uwv]$")
    if(NOT name STREQUAL "_GLOBAL_OFFSET_TABLE_" AND NOT (PROF_FREQ_SANITIZED AND name MATCHES "^__(asan|ubsan|sanitizer)_"))
      list(APPEND undefined "${name}")
    endif()
  elseif(NOT name MATCHES "^__x86\\.get_pc_thunk\\." AND NOT (PROF_FREQ_SANITIZED AND name MATCHES "^__odr_asan[._]"))
    list(APPEND defined "${name}:${type}")
  endif()
endforeach()
list(SORT undefined)
list(REMOVE_DUPLICATES undefined)
if(NOT defined STREQUAL "__profile_frequency:T;__profile_frequency_needs_lprof_freq:T")
  list(APPEND faults "defined: expected exactly __profile_frequency and __profile_frequency_needs_lprof_freq "
                     "(text), got '${defined}'")
endif()

# Symbols read "num: value size type bind visibility section name": the
# routine of default visibility, its alias hidden, at the same address.
run("${PROF_FREQ_READELF}" -s -W "${ARCHIVE}")
set(routine "FUNC +GLOBAL +DEFAULT +[0-9]+ __profile_frequency")
set(alias "FUNC +GLOBAL +HIDDEN +[0-9]+ __profile_frequency_needs_lprof_freq")
if(NOT run_output MATCHES " ([0-9a-f]+) +[0-9]+ ${routine}\n"
   OR NOT run_output MATCHES " ${CMAKE_MATCH_1} +[0-9]+ ${alias}\n")
  list(APPEND faults "expected __profile_frequency of default visibility and __profile_frequency_needs_lprof_freq, "
                     "hidden, at its address:\n${run_output}")
endif()
if(NOT undefined STREQUAL "mcount;setitimer")
  list(APPEND faults "undefined: expected exactly mcount and setitimer, got '${undefined}'")
endif()

# The first call the routine's relocations name is mcount's. The disassembly
# may head the routine with its alias's name, at the same address.
run("${PROF_FREQ_OBJDUMP}" -d -r --no-show-raw-insn "${ARCHIVE}")
string(REGEX MATCH "<__profile_frequency(_needs_lprof_freq)?>:\n.*" body "${run_output}")
string(REGEX MATCH "R_[A-Z0-9_]+[ \t]+(mcount|setitimer)" first "${body}")
if(NOT CMAKE_MATCH_1 STREQUAL "mcount")
  list(APPEND faults "__profile_frequency does not call mcount on entry (first call named: '${CMAKE_MATCH_1}')")
endif()

# Position-independent code: a shared object linked from the archive needs
# no text relocations, and exports the routine but not the alias, which only
# the object's own callers may reach. The whole archive is linked as a user's
# shared object would take it, by the build's C compiler with its flags.
separate_arguments(link_flags UNIX_COMMAND "${PROF_FREQ_C_FLAGS} ${PROF_FREQ_SHARED_LINKER_FLAGS}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(
  COMMAND "${CMAKE_C_COMPILER}" ${link_flags} -shared -Wl,-z,text -o "${WORK_DIR}/libwhole-archive.so"
          -Wl,--whole-archive "${ARCHIVE}" -Wl,--no-whole-archive
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  list(APPEND faults "it does not link into a shared object with -z text (not position-independent?):\n${out}")
else()
  run("${PROF_FREQ_NM}" -D --format=posix "${WORK_DIR}/libwhole-archive.so")
  if(NOT run_output MATCHES "(^|\n)__profile_frequency T ")
    list(APPEND faults "a shared object linked from it does not export __profile_frequency")
  endif()
  if(run_output MATCHES "(^|\n)__profile_frequency_needs_lprof_freq ")
    list(APPEND faults "a shared object linked from it exports __profile_frequency_needs_lprof_freq")
  endif()
endif()

if(faults)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "symbols: ${ARCHIVE}:\n  ${faults}")
endif()
message(STATUS "symbols: ${ARCHIVE}: machine code, mcount on entry, needs only mcount and setitimer, "
               "holds no data, exported from a shared object, its alias hidden")
