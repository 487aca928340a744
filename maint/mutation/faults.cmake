# The faults that run.cmake plants, read by it alone. Each is a call
#   fault(<name> [POINTER <4|8>] [COMPILER <Clang|GNU>] [TEST <ctest name>] [CHECK <script>]
#         [LABELS <ctest label regex>])
# followed by its edits, applied in order:
#   edit(<file in the checkout> <regex> <replacement>)
# POINTER: the fault is seen only in a build of that pointer size (4: 32-bit
# x86; 8: x86_64), as the configured tree reports it. COMPILER: only in a
# build by that compiler. TEST: only in a tree that has that test. CHECK:
# only with -DCHECKS=ON, judged by that script of the checkout, run in the
# copy, in place of CTest. LABELS: only the archive is built, and only the
# tests of these labels (groups, tests/README.md) run.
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
fault(c-linkage-lost LABELS [[^(archive|builds|header)$]])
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
# The header's reference to the archive: gone, or lost to --gc-sections.
fault(link-reference-dropped)
edit(profiling/prof-freq.h [[&& !defined\(PROF_FREQ_DEFINING\)]] [[&& 0]])
fault(link-reference-not-retained)
edit(profiling/prof-freq.h [[__used__, __retain__]] [[__used__]])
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
fault(fno-stack-protector-dropped)
edit(profiling/CMakeLists.txt [[ -fno-stack-protector\)]] [[)]])

# The command, tools/profile-frequency.cc, and what it prints, tools/report.cc.
# Its options.
fault(command-tick-misnamed)
edit(tools/profile-frequency.cc [[argument == "--tick"]] [[argument == "--ticks"]])
fault(command-options-many)
edit(tools/profile-frequency.cc [[if \(asked != action::default_run\)]] [[if (false)]])
fault(command-dashdash-always)
edit(tools/profile-frequency.cc [[if \(!operands && argument == "--"\)]] [[if (argument == "--")]])
fault(command-default-seconds-2)
edit(tools/profile-frequency.cc [[duration = second_ns;]] [[duration = 2 * second_ns;]])
fault(command-seconds-least-refused)
edit(tools/report.cc [[ns < least_ns]] [[ns <= least_ns]])
fault(command-seconds-most-refused)
edit(tools/report.cc [[\|\| ns > most_ns\)]] [[|| ns >= most_ns)]])
fault(command-seconds-finer-than-ns)
edit(tools/report.cc [[if \(scale == 0\)]] [[if (false)]])

# Its exit statuses.
fault(command-refusal-exit-1)
edit(tools/profile-frequency.cc [[(show\([A-Za-z_0-9]+\)\.c_str\(\), [A-Za-z_0-9]+\);[^}]*)return 2;]] [[\1return 1;]])
fault(command-failure-exit-2)
edit(tools/profile-frequency.cc [[(std::strerror\([A-Za-z_0-9]+\.error\)\);[^}]*)return 1;]] [[\1return 2;]])
fault(command-no-rate-exit-0)
edit(tools/report.cc [[(s of CPU time: no rate\\n";[^}]*status = )1;]] [[\1 0;]])
fault(command-tick-no-rate-exit-0)
edit(tools/report.cc [[return \{1(, "", [A-Za-z_0-9]+ \+ seconds_text\()]] [[return {0\1]])
fault(command-default-refusal-as-0)
edit(tools/profile-frequency.cc [[if \(([A-Za-z_0-9]+) == 0 && errno != 0\)]] [[if (\1 == 0 && false)]])
fault(command-default-rate-misprinted)
edit(tools/profile-frequency.cc [["profiling frequency: %d Hz\\n"]] [["profiling frequency: %d\\n"]])

# A run's report reaches both streams, and a failure's status the exit.
fault(command-report-messages-dropped)
edit(tools/profile-frequency.cc [[\(void\)std::fputs\([A-Za-z_0-9]+\.err\.c_str\(\), stderr\);]] [[]])
fault(command-report-status-ignored)
edit(tools/profile-frequency.cc [[return [A-Za-z_0-9]+\.status != 0 \? [A-Za-z_0-9]+\.status : finish\(\);]] [[return finish();]])

# Its write errors and the refused argument as shown.
fault(command-close-error-ignored)
edit(tools/profile-frequency.cc [[if \(std::fclose\(stdout\) != 0\)]] [[if ((void)std::fclose(stdout), false)]])
fault(command-write-error-unnamed)
edit(tools/profile-frequency.cc [["profile-frequency: write error: %s\\n"]] [["profile-frequency: %s\\n"]])
fault(command-escape-two-digits)
edit(tools/report.cc [[[A-Za-z_0-9]+ \+= static_cast<char>\('0' \+ \([A-Za-z_0-9]+ >> 6U\)\);]] [[]])
fault(command-shown-63)
edit(tools/report.cc [[\.substr\(0, shown_bytes\)]] [[.substr(0, shown_bytes - 1)]])
fault(command-cut-at-64)
edit(tools/report.cc [[\.size\(\) > shown_bytes\)]] [[.size() >= shown_bytes)]])

# --tick's arithmetic.
fault(command-tick-truncates)
edit(tools/report.cc [[return \(2 \* second_ns \+ ([A-Za-z_0-9]+)\) / \(2 \* [A-Za-z_0-9]+\);]]
     [[return second_ns / \1;]])
fault(command-tick-seconds-ignored)
edit(tools/report.cc [[__builtin_mul_overflow\(([A-Za-z_0-9]+), second_ns,]] [[__builtin_mul_overflow(0 * \1, second_ns,]])
fault(command-tick-zero-divides)
edit(tools/report.cc [[if \(([A-Za-z_0-9]+) <= 0 \|\| ]] [[if (\1 < 0 || ]])
fault(command-tick-fine-clock)
edit(tools/profile-frequency.cc [[clock_getres\(CLOCK_MONOTONIC_COARSE,]] [[clock_getres(CLOCK_MONOTONIC,]])

# --measure: the rate's arithmetic and rounding, and the span.
fault(command-rate-truncates)
edit(tools/report.cc [[\(([A-Za-z_0-9]+) \* 2 \* second_ns \+ ([A-Za-z_0-9]+)\) / \(2 \* [A-Za-z_0-9]+\)]]
     [[\1 * second_ns / \2]])
fault(command-rate-counts-first)
edit(tools/report.cc [[(long [A-Za-z_0-9]+ = [A-Za-z_0-9]+\.total) - [A-Za-z_0-9]+\.base;]] [[\1;]])
# The few faults that name a local variable or a parameter (start, duration,
# seconds, nanoseconds) fail to build
# once it is renamed: a verdict "caught (the build fails)" then means stale.
fault(command-span-from-arming)
edit(tools/report.cc [[(std::int64_t [A-Za-z_0-9]+ = ([A-Za-z_0-9]+)\.last\.cpu - )[A-Za-z_0-9]+\.start\.cpu;]] [[\1\2.armed;]])
fault(command-seconds-shown-to-ms)
edit(tools/report.cc [[static_cast<unsigned long long>\(([A-Za-z_0-9]+) % second_ns\)]]
     [[static_cast<unsigned long long>(\1 % second_ns / 1000000 * 1000000)]])
fault(command-interval-10ms)
edit(tools/profile-frequency.cc [[\{\{0, 1\}, \{0, 1\}\}]] [[{{0, 10000}, {0, 1}}]])
fault(command-deadline-from-first)
edit(tools/profile-frequency.cc [[while \(([A-Za-z_0-9]+)\.cpu < [A-Za-z_0-9]+\) \{]] [[while (\1.cpu < start.cpu + duration) {]])

# --measure owning SIGPROF: one left pending, one blocked, one after the count.
fault(command-pending-counted)
edit(tools/profile-frequency.cc [[([A-Za-z_0-9]+)\.sa_handler = SIG_IGN;]] [[\1.sa_sigaction = count_signal; \1.sa_flags = SA_SIGINFO;]])
fault(command-blocked-kept)
edit(tools/profile-frequency.cc [[check\(sigprocmask\(SIG_UNBLOCK, [^;]*;]] [[]])
fault(command-count-not-stopped)
edit(tools/profile-frequency.cc [[check\(sigprocmask\(SIG_BLOCK, [^;]*;]] [[]])
fault(command-dies-of-its-signal)
edit(tools/profile-frequency.cc [[(return print\(profile_frequency::measure_report\()]]
     [[struct sigaction dfl {}; dfl.sa_handler = SIG_DFL; (void)sigaction(SIGPROF, &dfl, nullptr); sigset_t all{}; (void)sigfillset(&all); (void)sigprocmask(SIG_UNBLOCK, &all, nullptr); \1]])

# --measure when no SIGPROF comes.
fault(command-first-wait-unbounded)
edit(tools/profile-frequency.cc [[while \(([A-Za-z_0-9]+) == 0 && [A-Za-z_0-9]+\.cpu < [A-Za-z_0-9]+\)]] [[while (\1 == 0)]])
fault(command-no-rate-printed)
edit(tools/report.cc [[if \([A-Za-z_0-9]+\.base == 0 \|\| [A-Za-z_0-9]+ == 0 \|\| ]] [[if (]])
fault(command-zero-span-divides)
edit(tools/report.cc [[== 0 \|\| ([A-Za-z_0-9]+) <= 0\) \{]] [[== 0 || \1 < 0) {]])

# --measure counts only the timer's SIGPROF, which Linux sends with si_code
# SI_KERNEL, and tells of the others.
fault(command-si-code-ignored)
edit(tools/profile-frequency.cc [[if \(([A-Za-z_0-9]+)->si_code == SI_KERNEL\)]] [[if ((void)\1, true)]])
fault(command-si-code-timer)
edit(tools/profile-frequency.cc [[->si_code == SI_KERNEL\)]] [[->si_code == SI_TIMER)]])
fault(command-others-untold)
edit(tools/report.cc [[if \([A-Za-z_0-9]+\.others != 0\)]] [[if (false)]])
fault(command-one-foreign-untold)
edit(tools/report.cc [[\.others != 0\)]] [[.others > 1)]])

# --measure's share of a processor and its warning.
fault(command-share-always-one)
edit(tools/report.cc [[const long long ([A-Za-z_0-9]+) = ([A-Za-z_0-9]+) > ([A-Za-z_0-9]+) \? [^;]*;]]
     [[const long long \1 = 100; (void)\2; (void)\3;]])
fault(command-share-above-one)
edit(tools/report.cc [[= ([A-Za-z_0-9]+) > [A-Za-z_0-9]+ \? ]] [[= \1 > 0 ? ]])
fault(command-share-never-warned)
edit(tools/report.cc [[if \([A-Za-z_0-9]+ < shared_below\)]] [[if (false)]])
fault(command-share-warned-below-89)
edit(tools/report.cc [[< shared_below\)]] [[< shared_below - 1)]])

# --tick's resolution from its total, and the options' messages.
fault(command-tick-negative-rate)
edit(tools/report.cc [[if \(([A-Za-z_0-9]+) <= 0 \|\| ]] [[if (\1 == 0 || ]])
fault(command-tick-shown-unnormalised)
edit(tools/report.cc [[(resolution " \+ )seconds_text\([A-Za-z_0-9]+\)( \+ " s\))]]
     [[\1std::to_string(seconds) + "." + std::to_string(nanoseconds)\2]])
fault(command-seconds-wrap)
edit(tools/report.cc [[if \(([A-Za-z_0-9]+) > most_ns\) \{]] [[if (\1 > most_ns && false) {]])
fault(command-second-option-unknown)
edit(tools/profile-frequency.cc [[return refuse\("extra option", ([A-Za-z_0-9]+), "at most one option is taken; "\);]]
     [[return refuse("unknown argument", \1, "");]])
fault(command-terminal-error-unnamed)
edit(tools/profile-frequency.cc [[\(void\)std::setvbuf\(stdout, nullptr, _IOFBF, BUFSIZ\);]] [[]])

# A build through the i386 toolchain file puts its library beside the host's
# and leaves the host's command in place.
fault(toolchain-libdir-dropped POINTER 4)
edit(cmake/i386-linux-gnu.cmake [[if\(NOT DEFINED CMAKE_INSTALL_LIBDIR\)]] [[if(FALSE)]])
fault(toolchain-command-installed POINTER 4)
edit(cmake/i386-linux-gnu.cmake [[set\(PROF_FREQ_INSTALL_COMMAND OFF\)]] [[set(PROF_FREQ_INSTALL_COMMAND ON)]])
# Embedded in a parent, or taken by Meson as a CMake subproject, the
# checkout taken for the top-level project, with its command, tests and
# install rules.
fault(embedded-as-top)
edit(CMakeLists.txt [[set\(prof_freq_top \$\{PROJECT_IS_TOP_LEVEL\}\)]] [[set(prof_freq_top ON)]])
fault(meson-subproject-as-top TEST embed.meson)
edit(CMakeLists.txt [[if\(CMAKE_TOOLCHAIN_FILE MATCHES "CMakeMesonToolchainFile[^"]*"\)]] [[if(FALSE)]])
# PROF_FREQ_MULTILIB, which is gone, taken without a word.
fault(multilib-alias-ignored)
edit(CMakeLists.txt [[if\(DEFINED PROF_FREQ_MULTILIB\)]] [[if(FALSE)]])

# -mfentry taken off clang's flags, joining its neighbours (-O1-g); and a
# parent's -mfentry left on the unit's options.
fault(fentry-neighbours-joined COMPILER Clang)
edit(profiling/CMakeLists.txt [[(REGEX REPLACE "\$\{prof_freq_fentry\}") " "]] [[\1 ""]])
fault(parent-fentry-kept COMPILER Clang)
edit(profiling/CMakeLists.txt [[if\(option MATCHES "\^\(SHELL:\)\?-mfentry\$"\)]] [[if(FALSE)]])
# Clang's -mfentry left in a configuration's flags, and a parent's inside a
# generator expression let through.
fault(fentry-config-kept COMPILER Clang)
edit(profiling/CMakeLists.txt [[IN ITEMS "" \$\{CMAKE_BUILD_TYPE\} \$\{CMAKE_CONFIGURATION_TYPES\}]] [[IN ITEMS ""]])
fault(parent-fentry-genex-let COMPILER Clang)
edit(profiling/CMakeLists.txt [[elseif\(option MATCHES "-mfentry"\)]] [[elseif(FALSE)]])
# A staged install's directories looked for outside the stage.
fault(install-destdir-ignored)
edit(CMakeLists.txt [["\$ENV\{DESTDIR\}\$\{dir\}"]] [["${dir}"]])
# A builder's own CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS overridden.
fault(install-builder-modes-overridden)
edit(CMakeLists.txt [[(if\(PROF_FREQ_INSTALL) AND NOT DEFINED CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS\)]] [[\1)]])
# The CMake package taken by a project that asks for an older major version.
fault(install-version-any-newer)
edit(profiling/CMakeLists.txt [[COMPATIBILITY SameMajorVersion\)]] [[COMPATIBILITY AnyNewerVersion)]])
# The pkg-config module's version drifts from the project's.
fault(pkg-config-version-drifts)
edit(cmake/prof-freq.pc.in [[Version: @PROJECT_VERSION@]] [[Version: @PROJECT_VERSION_MAJOR@.@PROJECT_VERSION_MINOR@]])
# The package's C programs linked with the C++ driver.
fault(package-link-language-c++)
edit(cmake/prof-freq-config.cmake.in [[(IMPORTED_LINK_INTERFACE_LANGUAGES_\$\{_prof_freq_config\}) C\)]] [[\1 CXX)]])
# What only Debian's tools see, in the package build or the installed test
# (debian/check): a CMake package that takes projects of the other width or
# of an older major version; a group lost from the package build's tests;
# an informational lintian tag (an old Standards-Version); the two -dev
# packages that cannot be installed side by side; the i386 command made to
# depend on the multilib's amd64 packages; a copyright file that is not
# LICENSE's text; the installed test's i386 library left out of its
# dependencies.
fault(package-any-width CHECK debian/check)
edit(profiling/CMakeLists.txt [[COMPATIBILITY SameMajorVersion\)]] [[COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)]])
fault(package-older-major-accepted CHECK debian/check)
edit(profiling/CMakeLists.txt [[COMPATIBILITY SameMajorVersion\)]] [[COMPATIBILITY AnyNewerVersion)]])
fault(package-build-kernel-dropped CHECK debian/check)
edit(tests/CMakeLists.txt [[set\(prof_freq_labels_kernel sanitizer package-build\)]]
     [[set(prof_freq_labels_kernel sanitizer)]])
fault(package-lint-info-tag CHECK debian/check)
edit(debian/control [[Standards-Version: [0-9.]+]] [[Standards-Version: 4.5.0]])
fault(package-dev-multi-arch-dropped CHECK debian/check)
edit(debian/control [[Multi-Arch: same]] [[Multi-Arch: no]])
fault(package-command-multilib-depends CHECK debian/check)
edit(debian/control [[(ninja-build,) libc6, libgcc-s1, libstdc\+\+6,]] [[\1]])
fault(package-copyright-license-drifts CHECK debian/check)
edit(debian/copyright [[Permission is hereby granted]] [[Permission is granted]])
fault(autopkgtest-i386-dropped CHECK debian/check)
edit(debian/tests/control [[libprof-freq-dev:i386,]] [[libc6:i386,]])
# The import check blind to a versioned import.
fault(import-check-versioned-missed)
edit(tests/harness/check-imports.cmake [[__profile_frequency\(@\|\\n\| \)]] [[__profile_frequency(\\n| )]])
# The header's callers bind to their own object's copy through the hidden
# alias: the header naming the routine itself, the alias exported, the
# attributes in the words a caller's macros can take.
fault(header-alias-dropped)
edit(profiling/prof-freq.h [[#define PROF_FREQ_OWN __asm__\("__profile_frequency_needs_lprof_freq"\)]] [[#define PROF_FREQ_OWN]])
fault(alias-exported)
edit(profiling/prof-freq.cc [[visibility\("hidden"\), alias]] [[visibility("default"), alias]])
fault(header-attributes-unreserved)
edit(profiling/prof-freq.h [[__has_attribute\(__retain__\)]] [[__has_attribute(retain)]])
edit(profiling/prof-freq.h [[__attribute__\(\(__used__, __retain__\)\)]] [[__attribute__((used, retain))]])
# The README's program, examples/app.c, printing nothing: examples.programs
# and the consumer look at what it prints.
fault(readme-app-silent)
edit(examples/app.c [[printf\("%d Hz\\n", (__profile_frequency\(\))\);]] [[(void)\1;]])
# The README's blocks: one that differs from the file it shows, one of no
# kind that scripts/fresh-check knows (examples.readme, on the host's gcc
# tree).
fault(readme-block-drifts TEST examples.readme)
edit(README.md [[(printf\("%d Hz\\n", __profile_frequency\(\))\);]] [[\1 + 1);]])
fault(readme-fence-unknown TEST examples.readme)
edit(README.md [[```text]] [[```]])
# The example project, as the README shows it, asking for a version the
# install does not have: the consumer builds it.
fault(examples-cmake-unbuilt)
edit(examples/CMakeLists.txt [[find_package\(prof-freq 1\.0 CONFIG REQUIRED\)]] [[find_package(prof-freq 9.0 CONFIG REQUIRED)]])
edit(README.md [[find_package\(prof-freq 1\.0 CONFIG REQUIRED\)]] [[find_package(prof-freq 9.0 CONFIG REQUIRED)]])
# A page whose footer names a version of its own, one that mandoc's lint
# refuses, and a project version that debian/changelog's newest entry does
# not carry (gates.manual-pages, on the clang-x86_64 preset).
fault(manual-page-version-hard-coded TEST gates.manual-pages)
edit(man/__profile_frequency.3.in [[\.Os prof-freq @PROJECT_VERSION@]] [[.Os prof-freq 1.4.0]])
fault(manual-page-lint TEST gates.manual-pages)
edit(man/profile-frequency.1.in [[\.Sh SEE ALSO]] [[.Sh SEE ALSO\n.Pp]])
fault(version-changelog-drifts TEST gates.manual-pages)
edit(CMakeLists.txt [[VERSION ([0-9]+)\.([0-9]+)\.([0-9]+)]] [[VERSION \1.\2.9\3]])
