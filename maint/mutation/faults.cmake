# The faults that run.cmake plants, read by it alone. Each is a call
#   fault(<name> [POINTER <4|8>] [TESTS <ctest regex>])
# followed by its edits, applied in order:
#   edit(<file in the checkout> <regex> <replacement>)
# POINTER: the fault is seen only in a build of that pointer size (4: 32-bit
# x86; 8: x86_64), as the configured tree reports it. TESTS: only the archive
# is built, and only these tests run.
# Each regex (CMake's syntax; no \n) must match exactly once in the file. They
# anchor on structure, the calls and the fields, and capture the names of
# local variables instead of quoting them. A replacement refers to the groups
# as \1..\9; \n in it is a newline.
# Where a fault leaves a record unused, "(void)<record>;" keeps the warning
# from failing the build, so that the tests, not the compiler, judge it.

# The request: the record that the first setitimer call passes.
fault(request-interval-usec-0)
edit(profiling/prof-freq.cc [[\.it_interval\.tv_usec = 1;]] [[.it_interval.tv_usec = 0;]])
fault(request-interval-usec-2)
edit(profiling/prof-freq.cc [[\.it_interval\.tv_usec = 1;]] [[.it_interval.tv_usec = 2;]])
fault(request-interval-sec-1)
edit(profiling/prof-freq.cc [[if \(setitimer\(ITIMER_REAL, &([A-Za-z_0-9]+), nullptr\)]]
     [[\1.it_interval.tv_sec = 1; if (setitimer(ITIMER_REAL, &\1, nullptr)]])
# Arms the timer; the tests' timeouts bound whatever that does.
fault(request-value-usec-1)
edit(profiling/prof-freq.cc [[if \(setitimer\(ITIMER_REAL, &([A-Za-z_0-9]+), nullptr\)]]
     [[\1.it_value.tv_usec = 1; if (setitimer(ITIMER_REAL, &\1, nullptr)]])
fault(request-prof)
edit(profiling/prof-freq.cc [[setitimer\(ITIMER_REAL(, &[A-Za-z_0-9]+, nullptr\))]] [[setitimer(ITIMER_PROF\1]])

# A refused request.
fault(request-result-ignored)
edit(profiling/prof-freq.cc [[if \((setitimer\(ITIMER_REAL, &[A-Za-z_0-9]+, nullptr\)) != 0\)]] [[(void)\1; if (false)]])
fault(request-failure-returns-1)
edit(profiling/prof-freq.cc [[(, nullptr\) != 0\) \{[^}]*return) 0;]] [[\1 1;]])

# The read-back: the second setitimer call, (void)setitimer(ITIMER_REAL,
# &<setting>, &<record>).
fault(readback-null-setting)
edit(profiling/prof-freq.cc [[\(void\)setitimer\(ITIMER_REAL, &([A-Za-z_0-9]+), &([A-Za-z_0-9]+)\);]]
     [[(void)\1; (void)setitimer(ITIMER_REAL, nullptr, &\2);]])
fault(readback-by-getitimer)
edit(profiling/prof-freq.cc [[\(void\)setitimer\(ITIMER_REAL, &([A-Za-z_0-9]+), &([A-Za-z_0-9]+)\);]]
     [[(void)\1; (void)getitimer(ITIMER_REAL, &\2);]])
fault(readback-virtual)
edit(profiling/prof-freq.cc [[\(void\)setitimer\(ITIMER_REAL,]] [[(void)setitimer(ITIMER_VIRTUAL,]])
fault(readback-into-off)
edit(profiling/prof-freq.cc [[\(void\)setitimer\(ITIMER_REAL, &([A-Za-z_0-9]+), &[A-Za-z_0-9]+\);]]
     [[itimerval* const into = &\1; (void)setitimer(ITIMER_REAL, &\1, into);]])
fault(readback-removed)
edit(profiling/prof-freq.cc [[\(void\)setitimer\(ITIMER_REAL, &([A-Za-z_0-9]+), &[A-Za-z_0-9]+\);]] [[(void)\1;]])
fault(readback-twice)
edit(profiling/prof-freq.cc [[(\(void\)setitimer\(ITIMER_REAL, &[A-Za-z_0-9]+, &[A-Za-z_0-9]+\);)]] [[\1 \1]])
# The request keeps the old setting and the routine puts it back once it has
# read the interval, so that an armed timer stays armed.
fault(old-timer-restored)
edit(profiling/prof-freq.cc [[if \(setitimer\(ITIMER_REAL, &([A-Za-z_0-9]+), nullptr\)]]
     [[itimerval old_timer; if (setitimer(ITIMER_REAL, &\1, &old_timer)]])
edit(profiling/prof-freq.cc [[(\(void\)setitimer\(ITIMER_REAL, &[A-Za-z_0-9]+, &[A-Za-z_0-9]+\);)]]
     [[\1 (void)setitimer(ITIMER_REAL, &old_timer, nullptr);]])

# The field read: the one read of it_interval.tv_usec.
fault(field-value-usec)
edit(profiling/prof-freq.cc [[= ([A-Za-z_0-9]+)\.it_interval\.tv_usec;]] [[= \1.it_value.tv_usec;]])
fault(field-seconds-counted)
edit(profiling/prof-freq.cc [[= ([A-Za-z_0-9]+)\.it_interval\.tv_usec;]]
     [[= \1.it_interval.tv_usec + \1.it_interval.tv_sec * 1000000;]])

# The bounds.
fault(bound-below-1)
edit(profiling/prof-freq.cc [[ < 2 \|\|]] [[ < 1 ||]])
fault(bound-at-most-2)
edit(profiling/prof-freq.cc [[ < 2 \|\|]] [[ <= 2 ||]])
# With a 32-bit suseconds_t the division truncates anything over a second to
# 0 on its own, and the field is an int already.
fault(bound-upper-removed POINTER 8)
edit(profiling/prof-freq.cc [[ \|\| [A-Za-z_0-9]+ > 1000000\)]] [[)]])
fault(bound-upper-inclusive)
edit(profiling/prof-freq.cc [[ > 1000000\)]] [[ >= 1000000)]])
fault(bound-on-int POINTER 8)
edit(profiling/prof-freq.cc [[= ([A-Za-z_0-9]+\.it_interval\.tv_usec);]] [[= static_cast<int>(\1);]])

# The division.
fault(division-rounds)
edit(profiling/prof-freq.cc [[return 1000000 / (static_cast<int>\([A-Za-z_0-9]+\));]]
     [[return (1000000 + \1 / 2) / \1;]])
fault(division-numerator-1000001)
edit(profiling/prof-freq.cc [[return 1000000 / ]] [[return 1000001 / ]])

# State kept between calls. The body's first record declared is the request's.
fault(state-static-record)
edit(profiling/prof-freq.cc [[(__profile_frequency\(void\)[^{]*\{[^}]*)itimerval ]] [[\1static itimerval ]])
fault(state-cached-result)
edit(profiling/prof-freq.cc [[(__profile_frequency\(void\)[^{]*\{)]]
     [[\1 static int cached = 0; if (cached != 0) { return cached; }]])
edit(profiling/prof-freq.cc [[return (1000000 / static_cast<int>\([A-Za-z_0-9]+\));]] [[cached = \1; return cached;]])

# errno.
fault(errno-zeroed)
edit(profiling/prof-freq.cc [[(#include <sys/time\.h>)]] [[\1\n#include <errno.h>]])
edit(profiling/prof-freq.cc [[(__profile_frequency\(void\)[^{]*\{)]] [[\1 errno = 0;]])
fault(errno-restored)
edit(profiling/prof-freq.cc [[(#include <sys/time\.h>)]] [[\1\n#include <errno.h>]])
edit(profiling/prof-freq.cc [[(__profile_frequency\(void\)[^{]*\{)]] [[\1 const int saved_errno = errno;]])
edit(profiling/prof-freq.cc [[(, nullptr\) != 0\) \{[^}]*)return 0;]] [[\1errno = saved_errno; return 0;]])
edit(profiling/prof-freq.cc [[(\(void\)setitimer\(ITIMER_REAL, &[A-Za-z_0-9]+, &[A-Za-z_0-9]+\);)]]
     [[\1 errno = saved_errno;]])

# Linkage and calls.
fault(no-pg)
edit(profiling/CMakeLists.txt [[PRIVATE -pg]] [[PRIVATE]])
fault(extra-getitimer)
edit(profiling/prof-freq.cc [[(__profile_frequency\(void\)[^{]*\{)]]
     [[\1 itimerval extra; (void)getitimer(ITIMER_REAL, &extra);]])
# The C library has a routine of this name, so a test program would link and
# run that one instead: only the archive is built, and only the tests that
# examine it, or build it and compile against its header, run.
fault(c-linkage-lost TESTS [[^(archive\.symbols|builds\..*|header\..*)$]])
edit(profiling/prof-freq.cc [[#include "prof-freq\.h"]] [[]])
edit(profiling/prof-freq.cc [[extern "C" (__attribute__\(\(visibility\("default"\)\)\) int)]] [[\1]])

# The header's and the archive's contract.
fault(header-empty-parens)
edit(profiling/prof-freq.h [[int __profile_frequency\(void\)]] [[int __profile_frequency()]])
fault(noexcept-dropped)
edit(profiling/prof-freq.h [[#define PROF_FREQ_NOEXCEPT noexcept]] [[#define PROF_FREQ_NOEXCEPT]])
edit(profiling/prof-freq.cc [[(__profile_frequency\(void\)) noexcept]] [[\1]])
fault(header-macro-kept)
edit(profiling/prof-freq.h [[#undef PROF_FREQ_NOEXCEPT]] [[]])
fault(header-guard-broken)
edit(profiling/prof-freq.h [[#define PROF_FREQ_H]] [[#define PROF_FREQ_HEADER_H]])
fault(visibility-hidden)
edit(profiling/prof-freq.cc [[visibility\("default"\)(\)\) int)]] [[visibility("hidden")\1]])
fault(link-symbol-hidden)
edit(profiling/prof-freq.cc [[visibility\("default"\)(\)\) const char)]] [[visibility("hidden")\1]])
# The header's reference to the archive: gone, or lost to --gc-sections.
fault(link-reference-dropped)
edit(profiling/prof-freq.h [[&& !defined\(PROF_FREQ_DEFINING\)]] [[&& 0]])
fault(link-reference-not-retained)
edit(profiling/prof-freq.h [[used, retain]] [[used]])
# The install's directory modes left to the umask.
fault(install-modes-unset)
edit(CMakeLists.txt [[file\(CHMOD "\$\{dir\}"]] [[message(STATUS "${dir}"]])
# On x86_64 the routine's code needs no relocation that a shared object
# refuses, with -fPIC or without it: the fault shows only on 32-bit x86.
fault(pic-off POINTER 4)
edit(profiling/CMakeLists.txt [[POSITION_INDEPENDENT_CODE ON]] [[POSITION_INDEPENDENT_CODE OFF]])
edit(profiling/CMakeLists.txt [[ -fPIC]] [[]])
fault(fno-lto-dropped)
edit(profiling/CMakeLists.txt [[ -fno-lto]] [[]])
fault(fno-omit-frame-pointer-dropped)
edit(profiling/CMakeLists.txt [[ -fno-omit-frame-pointer]] [[]])
