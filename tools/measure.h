/* profile-frequency --measure: the rate at which ITIMER_PROF really delivers
 * SIGPROF to a busy process, counted over a span of its CPU time. The system's
 * operations come in as a table, so that a test can script each of them
 * without replacing the C library's at link time. An includer defines
 * _POSIX_C_SOURCE (199309L or later) before any header, for struct timespec
 * and sigaction. */
#ifndef PROF_FREQ_TOOLS_MEASURE_H
#define PROF_FREQ_TOOLS_MEASURE_H

#if defined(__cplusplus)
#include <csignal>
#include <ctime>
#else
#include <signal.h>
#include <time.h>
#endif
#include <sys/time.h>

#if defined(__cplusplus)
extern "C" {
#endif

/* Each returns 0, or -1 with errno set, as the C library's own do. */
struct measure_ops {
  int (*set_timer)(int which, const struct itimerval* value, struct itimerval* old); /* setitimer */
  int (*set_action)(int sig, const struct sigaction* action, struct sigaction* old); /* sigaction */
  int (*set_mask)(int how, const sigset_t* set, sigset_t* old);                      /* sigprocmask */
  int (*cpu_time)(struct timespec* now); /* clock_gettime(CLOCK_PROCESS_CPUTIME_ID) */
};

struct measure_result {
  unsigned long count; /* SIGPROF deliveries counted */
  struct timespec cpu; /* the CPU time they were counted over */
};

/* Room for the longest line measure_line writes, with its newline and NUL. */
enum { MEASURE_LINE_SIZE = 128 };

/* Arms ITIMER_PROF with a 1 us interval and, from its first SIGPROF, spins
 * until the process has used *duration of CPU time, counting the SIGPROF
 * that come. The SIGPROF
 * disposition, the signal mask and ITIMER_PROF are put back as they were;
 * no other timer is touched. Returns 0, or -1 with errno set and *failed
 * naming the operation that failed. */
int measure(const struct measure_ops* ops, const struct timespec* duration, struct measure_result* result,
            const char** failed);

/* count per second of *cpu, rounded to the nearest; 0 for no time. */
unsigned long measure_rate(unsigned long count, const struct timespec* cpu);

/* Writes the one line that --measure prints, newline included. */
void measure_line(char line[MEASURE_LINE_SIZE], const struct measure_result* result);

/* Reads a span of seconds, digits with an optional fraction of up to nine
 * digits ("2", "0.5"), from 0.1 to 60. Returns 0, or -1 for anything else,
 * leaving *duration alone. */
int measure_seconds(const char* text, struct timespec* duration);

#if defined(__cplusplus)
}
#endif

#endif
