#!/bin/sh
# The stand-in for a root in scripts.fresh-check: stub-root.sh USER DIR
# COMMAND prints what the command prints on a machine where every README
# command works, and exits as it does there; but the command that
# STUB_FAULT names ("fail COMMAND": exits 3; "silent COMMAND": exits 0 and
# prints nothing). STUB_MODE is the mode, amd64 or i386; STUB_HZ the tick;
# STUB_WORK the directory where output.txt holds what scripts/run prints,
# and where the stub keeps its state.
set -eu
case "$STUB_FAULT" in
"fail $3")
  echo "stub: $3 fails"
  exit 3
  ;;
"silent $3") exit 0 ;;
esac
# The target of the last program built in ~/DIR, for readelf.
state="$STUB_WORK/$STUB_MODE-class-$(printf '%s' "$2" | tr / -)"
case $3 in
*'cc -m32 app.c'* | *'CFLAGS=-m32 cmake '*) echo ELF32 >"$state" ;;
*'cc app.c'* | 'cmake -S . -B build && cmake --build build' | 'meson setup build'*) echo ELF64 >"$state" ;;
'readelf -h '*) echo "  Class:                             $(cat "$state")" ;;
./a.out | ./app | ./build/app) echo "0 Hz" ;;
scripts/run)
  if [ "$STUB_MODE" = i386 ]; then
    echo "setup: this machine's gcc builds for i686-linux-gnu; the scripts need an x86_64 Debian host" >&2
    exit 1
  fi
  cat "$STUB_WORK/output.txt"
  ;;
scripts/setup)
  echo "usage: scripts/setup [--list] run|package|test|fresh" >&2
  exit 2
  ;;
'scripts/setup --list '*) printf '%s\n' clang-tidy dpkg-dev ;;
'mandoc '*) echo "__profile_frequency(3)" ;;
'ls dist' | 'ls ~/packages') printf '%s\n' libprof-freq-dev_1_amd64.deb libprof-freq-dev_1_i386.deb \
  profile-frequency_1_amd64.deb profile-frequency_1_i386.deb ;;
'ls ../*_'*'.deb') printf '%s\n' "libprof-freq-dev_1_$(echo "$3" | sed 's/.*_\(.*\)\.deb/\1/').deb" x ;;
*' --host-arch i386 -P'*) echo "cmake -DCMAKE_TOOLCHAIN_FILE=/root/prof-freq/cmake/i386-linux-gnu.cmake" ;;
*' --host-arch i386') echo "cmake -DCMAKE_CXX_COMPILER=i686-linux-gnu-g++" ;;
'profile-frequency --tick') echo "kernel tick: $STUB_HZ Hz (CLOCK_MONOTONIC_COARSE resolution 0.004000000 s)" ;;
'profile-frequency --measure') echo "profiling sample rate: $STUB_HZ Hz (249 SIGPROF in 0.996 s of CPU time)" ;;
esac
exit 0
