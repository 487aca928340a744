# The header's contract, a table of compile cases read by header/CMakeLists.txt,
# which adds a test a row:
#   header_case(<name> <C|CXX> <flags> <expect> <source>)
# <expect> is PASS; or a regular expression that the compiler's error must
# match, so that a case which must not compile cannot pass for another
# reason; or, for a macros-* case, the one macro that the include may leave
# defined. Every case includes the header as a C or C++ caller would.
set(strict "-Wall -Wextra -Wpedantic -pedantic-errors -Wredundant-decls -Werror")
set(call "#include <prof-freq.h>\nint main(void) { return __profile_frequency(); }\n")

foreach(std c90 c11)
  header_case(${std} C "-std=${std} ${strict} -Wstrict-prototypes" PASS "${call}")
endforeach()
foreach(std c++98 c++11 c++14 c++17 c++20)
  header_case(${std} CXX "-std=${std} ${strict}" PASS "${call}")
endforeach()

# A C caller has a prototype: an argument is refused.
header_case(c-argument C "-std=c11" "too many arguments to function" "#include <prof-freq.h>
int main(void) { return __profile_frequency(1); }\n")

# The include guard holds: a second include redeclares nothing.
header_case(twice-c C "-std=c90 ${strict} -Wstrict-prototypes" PASS "#include <prof-freq.h>\n${call}")
header_case(twice-c++ CXX "-std=c++98 ${strict}" PASS "#include <prof-freq.h>\n${call}")

# C++ sees the routine as noexcept, and from C++17 the type says so.
header_case(noexcept CXX "-std=c++11 ${strict}" PASS "#include <prof-freq.h>
static_assert(noexcept(__profile_frequency()), \"not noexcept\");\n${call}")
header_case(noexcept-pointer CXX "-std=c++17 ${strict}" PASS "#include <prof-freq.h>
int (*const rate)() noexcept = __profile_frequency;
int main() { return rate(); }\n")

# No macro but the include guard survives the include (compared with the
# macros the compiler itself predefines).
header_case(macros-c C "-std=c11" PROF_FREQ_H "#include <prof-freq.h>\n")
header_case(macros-c++ CXX "-std=c++17" PROF_FREQ_H "#include <prof-freq.h>\n")

# The header's attributes and asm label are spelled as reserved names: a
# caller's macros of the unreserved spellings change nothing (asm is a keyword of
# C++, not of C).
set(words "#define used 1\n#define retain 1\n")
header_case(attribute-macros-c C "-std=c11 ${strict}" PASS "${words}#define asm 1\n${call}")
header_case(attribute-macros-c++ CXX "-std=c++17 ${strict}" PASS "${words}${call}")
