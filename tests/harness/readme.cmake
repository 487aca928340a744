# Reads the README's code as it stands, the same way for the test of its
# programs and for scripts/fresh-check, which replays its commands:
# - readme_read(<readme>) sets readme_programs, the number of complete C
#   programs (```c blocks with a main), readme_program_<n> to each, and
#   readme_commands to the command lines, one a line (a string, not a list:
#   a command may hold a semicolon): each line of a ```sh block, and each
#   code span of the prose that starts with a command (scripts/..., an
#   assignment, or cmake, ctest or cc with an argument that is an option or
#   a file, dpkg, dpkg-buildpackage, apt-get, mandoc, pkg-config, or
#   profile-frequency with an option), a span that the text wraps joined
#   with a space; each once, the blocks' first;
# - readme_outputs, the number of blocks of output (a block with no language
#   after prose that ends "prints:"), readme_output_<n> to each and
#   readme_output_<n>_of to the command it is the output of, the last line of
#   the ```sh block before it;
# - readme_cmake_blocks, the number of ```cmake blocks, readme_cmake_<n> to
#   each; and readme_code to the code spans that are CMake or Meson calls
#   (name(...), not a page's name(3)), one a line.
# As a script, it writes them into a directory:
#   cmake -DREADME=<README.md> -DOUT=<dir> -P readme.cmake
# makes <dir>/commands, <dir>/program-<n>.c, <dir>/output-<n>.txt with
# <dir>/outputs ("<n> <command>", one a line), <dir>/cmake-<n>.cmake and
# <dir>/code.

cmake_policy(VERSION 3.25)

function(readme_command span)
  string(REGEX REPLACE "[ \t\n]+" " " span "${span}")
  string(STRIP "${span}" span)
  if(span MATCHES "^(scripts/[a-z-]+( |$)|[A-Za-z_][A-Za-z0-9_]*=)"
     OR span MATCHES "^(cmake|ctest|cc|profile-frequency) ([-.]|[^ ]+\\.)"
     OR span MATCHES "^(dpkg|dpkg-buildpackage|apt-get|mandoc|pkg-config)( |$)")
    string(FIND "\n${readme_commands}" "\n${span}\n" seen)
    if(seen EQUAL -1)
      set(readme_commands "${readme_commands}${span}\n" PARENT_SCOPE)
    endif()
  elseif(span MATCHES "^[A-Za-z_][A-Za-z0-9_]*\\(.*\\)$" AND NOT span MATCHES "\\([0-9]\\)$")
    set(readme_code "${readme_code}${span}\n" PARENT_SCOPE)
  endif()
endfunction()

function(readme_read readme)
  file(READ "${readme}" text)
  set(readme_commands "")
  set(readme_code "")
  set(count 0)
  set(outputs 0)
  set(cmake_blocks 0)
  set(last_command "")
  set(prose "")
  while(TRUE)
    string(FIND "${text}" "```" start)
    if(start EQUAL -1)
      string(APPEND prose "${text}")
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${start} before)
    string(APPEND prose "${before}\n")
    string(STRIP "${before}" before)
    math(EXPR start "${start} + 3")
    string(SUBSTRING "${text}" ${start} -1 text)
    string(FIND "${text}" "\n" newline)
    string(SUBSTRING "${text}" 0 ${newline} language)
    math(EXPR newline "${newline} + 1")
    string(SUBSTRING "${text}" ${newline} -1 text)
    string(FIND "${text}" "```" end)
    if(end EQUAL -1)
      message(FATAL_ERROR "readme: ${readme} has a code block with no end")
    endif()
    string(SUBSTRING "${text}" 0 ${end} block)
    math(EXPR end "${end} + 3")
    string(SUBSTRING "${text}" ${end} -1 text)
    if(language STREQUAL "c" AND block MATCHES "(^|\n)int main\\(")
      math(EXPR count "${count} + 1")
      set(readme_program_${count} "${block}" PARENT_SCOPE)
    elseif(language STREQUAL "sh")
      while(block MATCHES "^([^\n]*)\n(.*)$")
        set(line "${CMAKE_MATCH_1}")
        set(block "${CMAKE_MATCH_2}")
        if(NOT line STREQUAL "")
          string(APPEND readme_commands "${line}\n")
          set(last_command "${line}")
        endif()
      endwhile()
    elseif(language STREQUAL "cmake")
      math(EXPR cmake_blocks "${cmake_blocks} + 1")
      set(readme_cmake_${cmake_blocks} "${block}" PARENT_SCOPE)
    elseif(language STREQUAL "" AND before MATCHES "prints:$")
      math(EXPR outputs "${outputs} + 1")
      set(readme_output_${outputs} "${block}" PARENT_SCOPE)
      set(readme_output_${outputs}_of "${last_command}" PARENT_SCOPE)
    endif()
  endwhile()
  while(TRUE)
    string(FIND "${prose}" "`" start)
    if(start EQUAL -1)
      break()
    endif()
    math(EXPR start "${start} + 1")
    string(SUBSTRING "${prose}" ${start} -1 prose)
    string(FIND "${prose}" "`" end)
    if(end EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${prose}" 0 ${end} span)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${prose}" ${end} -1 prose)
    readme_command("${span}")
  endwhile()
  set(readme_programs ${count} PARENT_SCOPE)
  set(readme_outputs ${outputs} PARENT_SCOPE)
  set(readme_cmake_blocks ${cmake_blocks} PARENT_SCOPE)
  set(readme_commands "${readme_commands}" PARENT_SCOPE)
  set(readme_code "${readme_code}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  readme_read("${README}")
  file(MAKE_DIRECTORY "${OUT}")
  file(WRITE "${OUT}/commands" "${readme_commands}")
  file(WRITE "${OUT}/code" "${readme_code}")
  foreach(n RANGE 1 ${readme_programs})
    if(n GREATER 0)
      file(WRITE "${OUT}/program-${n}.c" "${readme_program_${n}}")
    endif()
  endforeach()
  set(outputs "")
  foreach(n RANGE 1 ${readme_outputs})
    if(n GREATER 0)
      file(WRITE "${OUT}/output-${n}.txt" "${readme_output_${n}}")
      string(APPEND outputs "${n} ${readme_output_${n}_of}\n")
    endif()
  endforeach()
  file(WRITE "${OUT}/outputs" "${outputs}")
  foreach(n RANGE 1 ${readme_cmake_blocks})
    if(n GREATER 0)
      file(WRITE "${OUT}/cmake-${n}.cmake" "${readme_cmake_${n}}")
    endif()
  endforeach()
endif()
