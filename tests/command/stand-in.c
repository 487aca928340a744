/* The stand-in that copies of the command are linked with, in the kernel's
 * place: this file defines setitimer and clock_gettime, so the link takes
 * these for the routine's calls and the command's own. setitimer answers the
 * routine's read-back with a 4 ms interval; built with STAND_IN_ERRNO, it
 * refuses every call with that error instead. ITIMER_PROF starts armed 3 s
 * ahead with no interval, so that putting it back shows. The CPU clock moves
 * 4 ms a read, and each read raises SIGPROF while ITIMER_PROF has an
 * interval: --measure's line is then known to the byte. With
 * PROF_FREQ_STAND_IN_LOG naming a file, each setitimer call is appended to
 * it as "<timer> <interval> <value>". */
#define _POSIX_C_SOURCE 199309L
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

/* NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the stand-in's timer */
static struct itimerval profiling = {{0, 0}, {3, 0}};
static long cpu_ms; /* NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the stand-in's clock */

static const char* timer_name(int which)
{
  switch (which) {
    case ITIMER_REAL:
      return "ITIMER_REAL";
    case ITIMER_VIRTUAL:
      return "ITIMER_VIRTUAL";
    case ITIMER_PROF:
      return "ITIMER_PROF";
    default:
      return "unknown";
  }
}

static void log_call(int which, const struct itimerval* value)
{
  const char* path = getenv("PROF_FREQ_STAND_IN_LOG");
  FILE* log = NULL;
  if (path == NULL) {
    return;
  }
  log = fopen(path, "a");
  if (log == NULL) {
    return;
  }
  (void)fprintf(log, "%s %ld.%06ld %ld.%06ld\n", timer_name(which), (long)value->it_interval.tv_sec,
                (long)value->it_interval.tv_usec, (long)value->it_value.tv_sec, (long)value->it_value.tv_usec);
  (void)fclose(log);
}

int setitimer(int which, const struct itimerval* value, struct itimerval* old)
{
  log_call(which, value);
#if defined(STAND_IN_ERRNO)
  (void)old;
  errno = STAND_IN_ERRNO;
  return -1;
#else
  if (which == ITIMER_PROF) {
    if (old != NULL) {
      *old = profiling;
    }
    profiling = *value;
    return 0;
  }
  if (which == ITIMER_REAL) {
    if (old != NULL) {
      old->it_interval.tv_sec = 0;
      old->it_interval.tv_usec = 4000;
      old->it_value.tv_sec = 0;
      old->it_value.tv_usec = 0;
    }
    return 0;
  }
  errno = EINVAL; /* the command touches no other timer */
  return -1;
#endif
}

int clock_gettime(clockid_t clock, struct timespec* now)
{
  if (clock != CLOCK_PROCESS_CPUTIME_ID) {
    errno = EINVAL; /* the command reads no other clock */
    return -1;
  }
  cpu_ms += 4;
  now->tv_sec = (time_t)(cpu_ms / 1000);
  now->tv_nsec = (cpu_ms % 1000) * 1000000L;
  if (profiling.it_interval.tv_sec != 0 || profiling.it_interval.tv_usec != 0) {
    (void)raise(SIGPROF);
  }
  return 0;
}
