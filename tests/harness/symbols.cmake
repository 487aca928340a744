# Checks what the archive holds and needs:
#   cmake -DBUILD=<build-under-test.cmake> -DARCHIVE=<libprof-freq.a> -DWORK_DIR=<dir> -P symbols.cmake
# It must hold machine code for the target, not LTO bytecode; define
# __profile_frequency, of default visibility, which calls mcount before
# setitimer, and beside it only its hidden alias
# __profile_frequency_needs_lprof_freq, at its address, the name the header
# gives its callers; need exactly setitimer and mcount, besides what the
# toolchain resolves itself (the GOT, i386 PC thunks) and, in a sanitized
# build, the sanitizers' own run time and AddressSanitizer's indicator beside
# an exported object; hold no writable data at all, not even a local static;
# and go into a shared object that exports the routine and not its alias.
set(CHECK symbols)
include("${CMAKE_CURRENT_LIST_DIR}/check-script.cmake")
set(faults)

# readelf reads no LLVM bitcode, and gcc's LTO bytecode comes in .gnu.lto_*
# sections: either loses the -pg call.
execute_process(COMMAND "${PROF_FREQ_READELF}" -h -S -s -W "${ARCHIVE}" OUTPUT_VARIABLE elf ERROR_VARIABLE errors)
if(errors OR elf MATCHES "\\.gnu\\.lto_")
  list(APPEND faults "it holds LTO bytecode, not machine code: ${errors}")
endif()
elf_target(${PROF_FREQ_POINTER_SIZE} target)
if(NOT elf MATCHES "${target}")
  list(APPEND faults "it is not built for the target (${target})")
endif()

# Section headers read "[ n] name type address offset size es flags ...".
# Writable memory is state, whatever its name; sanitizers add their own.
set(header "\\] +([^ ]+) +[A-Z_]+ +[0-9a-f]+ +[0-9a-f]+ +")
if(NOT elf MATCHES "${header}[0-9a-f]+ +[0-9a-f]+ +AX ")
  list(APPEND faults "no section header of code understood in the output of readelf -S")
endif()
string(REGEX MATCHALL "${header}0*[1-9a-f][0-9a-f]* +[0-9a-f]+ +[A-Z]*W" writable "${elf}")
if(writable AND NOT PROF_FREQ_SANITIZED)
  list(APPEND faults "it holds writable sections, though the routine keeps no data: ${writable}")
endif()

# Symbols read "num: value size type bind visibility section name".
string(REGEX MATCHALL "[0-9a-f]+ +[0-9]+ [A-Z]+ +(GLOBAL|WEAK) +[A-Z]+ +[A-Z0-9]+ [^\n]+" symbols "${elf}")
set(defined)
set(undefined)
foreach(symbol IN LISTS symbols)
  string(REGEX REPLACE "^([0-9a-f]+) +[0-9]+ ([A-Z]+) +[A-Z]+ +([A-Z]+) +([A-Z0-9]+) (.*)$" "\\5;\\2 \\3 at \\1;\\4"
                       symbol "${symbol}")
  list(POP_FRONT symbol name kind section)
  if(section STREQUAL "UND")
    if(NOT name STREQUAL "_GLOBAL_OFFSET_TABLE_" AND NOT (PROF_FREQ_SANITIZED AND name MATCHES "^__(asan|ubsan|sanitizer)_"))
      list(APPEND undefined "${name}")
    endif()
  elseif(NOT name MATCHES "^__x86\\.get_pc_thunk\\." AND NOT (PROF_FREQ_SANITIZED AND name MATCHES "^__odr_asan[._]"))
    list(APPEND defined "${name}: ${kind}")
  endif()
endforeach()
list(SORT defined)
list(SORT undefined)
list(REMOVE_DUPLICATES undefined)
if(NOT defined MATCHES "^__profile_frequency: FUNC DEFAULT at ([0-9a-f]+);__profile_frequency_needs_lprof_freq: FUNC HIDDEN at ([0-9a-f]+)$"
   OR NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
  list(APPEND faults "defined: expected exactly __profile_frequency of default visibility and "
                     "__profile_frequency_needs_lprof_freq, hidden, at its address, got '${defined}'")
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
  run("${PROF_FREQ_READELF}" --dyn-syms -W "${WORK_DIR}/libwhole-archive.so")
  if(NOT run_output MATCHES " FUNC +GLOBAL +DEFAULT +[0-9]+ __profile_frequency\n" OR run_output MATCHES "_needs_lprof_freq")
    list(APPEND faults "a shared object linked from it does not export __profile_frequency, or exports its alias")
  endif()
endif()

if(faults)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "symbols: ${ARCHIVE}:\n  ${faults}")
endif()
message(STATUS "symbols: ${ARCHIVE}: machine code, mcount on entry, needs only mcount and setitimer, "
               "holds no data, exported from a shared object, its alias hidden")
