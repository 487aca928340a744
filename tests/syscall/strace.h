// The strace driver: runs a caller program, which links the archive, under
// strace, which can change what the kernel answers (write a record into the
// read-back's buffer as the call returns, or fail a call) and prints every
// timer system call as the kernel sees it.
#ifndef PROF_FREQ_TESTS_STRACE_H
#define PROF_FREQ_TESTS_STRACE_H

#include <string>
#include <vector>

#include <sys/time.h>

// A program that links the archive and reports each call (tests/syscall/caller.c).
struct Caller {
  const char* name;
  const char* path;
};

// The callers this build made: the C library's default time_t, and on 32-bit
// x86 one built with the 64-bit time_t, and one linked with a second C
// library where that is built.
std::vector<Caller> callers();

// What one traced run left: its wait status, what the caller printed, and the
// timer system calls (setitimer, getitimer, alarm) as strace printed them.
struct Trace {
  int status = -1;
  std::vector<int> rates;
  std::vector<int> errors;
  long hooks = -1;
  std::vector<std::string> timer_calls;

  [[nodiscard]] bool exited_cleanly() const;
};

// Runs the caller with its arguments (how many calls; default one) under
// strace with these options.
Trace traced(const Caller& caller, const std::vector<std::string>& strace_options,
             const std::vector<std::string>& caller_args = {});

// An strace option that acts on the when-th setitimer call, in strace's own
// counting ("2+2" is every second call from the second).
std::string inject(const char* when, const std::string& action);

// Writes this record into the read-back's old-setting buffer as the call
// returns.
std::string poke_read_back(const itimerval& record, const char* when = "2");

// Why strace cannot serve here, or empty when it can.
std::string tracer_problem();

#endif
