/* profile-frequency --measure: counts the SIGPROF that ITIMER_PROF delivers
 * over a span of the process's CPU time (measure.h). It reaches the system
 * only through the table it is given. */
#define _POSIX_C_SOURCE 199309L
#include "measure.h"

#include <errno.h>
#include <limits.h>
#include <string.h>

/* The span --measure takes, in seconds: below 0.1 s a 100 Hz tick gives
 * fewer than ten samples, and a minute of CPU time steadies any figure. */
#define LEAST_NANOSECONDS 100000000L
#define MOST_SECONDS 60

/* Counted by the handler; read with SIGPROF blocked. */
static volatile sig_atomic_t taken; /* NOLINT(cppcoreguidelines-avoid-non-const-global-variables) */

static void count_signal(int sig)
{
  (void)sig;
  taken = taken + 1;
}

/* What the measurement changes, as it found it. */
struct saved {
  struct sigaction action;
  sigset_t mask;
  struct itimerval timer;
};

/* The first failure, kept while the rest is put back. */
struct outcome {
  const char* failed;
  int error;
};

static void note(struct outcome* outcome, const char* failed)
{
  if (outcome->failed == NULL) {
    outcome->failed = failed;
    outcome->error = errno;
  }
}

static struct timespec difference(const struct timespec* from, const struct timespec* to)
{
  struct timespec d;
  d.tv_sec = to->tv_sec - from->tv_sec;
  d.tv_nsec = to->tv_nsec - from->tv_nsec;
  if (d.tv_nsec < 0) {
    d.tv_nsec += 1000000000L;
    d.tv_sec -= 1;
  }
  return d;
}

static int shorter(const struct timespec* a, const struct timespec* b)
{
  return a->tv_sec < b->tv_sec || (a->tv_sec == b->tv_sec && a->tv_nsec < b->tv_nsec);
}

/* Keeps this thread busy until the process has used *duration of CPU time
 * since *start, which is set at the first SIGPROF: Linux adds a tick to a
 * CPU timer's first expiry, and while the timer is armed it advances the
 * process's CPU clock only at the tick, so a span begun at a SIGPROF holds
 * as many ticks as it counts signals. *base is the count at *start. No
 * SIGPROF within *duration starts the span there. */
static int spin(const struct measure_ops* ops, const struct timespec* duration, struct timespec* start,
                unsigned long* base)
{
  struct timespec armed;
  struct timespec now;
  struct timespec spent;
  if (ops->cpu_time(&armed) != 0) {
    return -1;
  }
  do {
    *base = (unsigned long)taken;
    if (ops->cpu_time(start) != 0) {
      return -1;
    }
    spent = difference(&armed, start);
  } while (*base == 0 && shorter(&spent, duration));
  do {
    if (ops->cpu_time(&now) != 0) {
      return -1;
    }
    spent = difference(start, &now);
  } while (shorter(&spent, duration));
  return 0;
}

/* Ends the count and puts back what measure changed. The disposition goes
 * back only once the timer is off and a SIGPROF it raised, still pending, has
 * been taken by the counting handler: under the default disposition that
 * late signal would end the process. */
static void stop(const struct measure_ops* ops, const struct saved* saved, const struct timespec* start,
                 unsigned long base, struct measure_result* result, struct outcome* outcome)
{
  static const struct itimerval off;
  struct timespec end;
  sigset_t prof;
  unsigned long count = 0;

  (void)sigemptyset(&prof);
  (void)sigaddset(&prof, SIGPROF);
  /* Blocked, the count stops where the span ends. */
  if (ops->set_mask(SIG_BLOCK, &prof, NULL) != 0) {
    note(outcome, "sigprocmask");
  }
  count = (unsigned long)taken - base;
  if (ops->cpu_time(&end) != 0) {
    note(outcome, "clock_gettime");
  }
  /* Past either failure below a SIGPROF may still come, from the timer
   * still armed or left pending: the counting handler stays. */
  if (ops->set_timer(ITIMER_PROF, &off, NULL) != 0) {
    note(outcome, "setitimer");
    (void)ops->set_mask(SIG_SETMASK, &saved->mask, NULL);
    return;
  }
  if (ops->set_mask(SIG_UNBLOCK, &prof, NULL) != 0) {
    note(outcome, "sigprocmask");
    (void)ops->set_timer(ITIMER_PROF, &saved->timer, NULL);
    (void)ops->set_mask(SIG_SETMASK, &saved->mask, NULL);
    return;
  }
  if (ops->set_action(SIGPROF, &saved->action, NULL) != 0) {
    note(outcome, "sigaction");
  }
  if (ops->set_timer(ITIMER_PROF, &saved->timer, NULL) != 0) {
    note(outcome, "setitimer");
  }
  if (ops->set_mask(SIG_SETMASK, &saved->mask, NULL) != 0) {
    note(outcome, "sigprocmask");
  }
  result->count = count;
  result->cpu = difference(start, &end);
}

int measure(const struct measure_ops* ops, const struct timespec* duration, struct measure_result* result,
            const char** failed)
{
  /* 1 us, shorter than any tick: the timer then fires at every tick that
   * finds the process running. */
  static const struct itimerval fast = {{0, 1}, {0, 1}};
  struct sigaction counting;
  struct saved saved;
  struct outcome outcome = {NULL, 0};
  struct timespec start;
  unsigned long base = 0;
  sigset_t prof;

  memset(&counting, 0, sizeof counting);
  counting.sa_handler = count_signal;
  (void)sigemptyset(&counting.sa_mask);
  (void)sigemptyset(&prof);
  (void)sigaddset(&prof, SIGPROF);
  memset(&start, 0, sizeof start);
  taken = 0;

  if (ops->set_action(SIGPROF, &counting, &saved.action) != 0) {
    *failed = "sigaction";
    return -1;
  }
  /* A SIGPROF blocked by whoever started the process would never be
   * counted. */
  if (ops->set_mask(SIG_UNBLOCK, &prof, &saved.mask) != 0) {
    note(&outcome, "sigprocmask");
    (void)ops->set_action(SIGPROF, &saved.action, NULL);
  } else if (ops->set_timer(ITIMER_PROF, &fast, &saved.timer) != 0) {
    note(&outcome, "setitimer");
    (void)ops->set_action(SIGPROF, &saved.action, NULL);
    (void)ops->set_mask(SIG_SETMASK, &saved.mask, NULL);
  } else {
    if (spin(ops, duration, &start, &base) != 0) {
      note(&outcome, "clock_gettime");
    }
    stop(ops, &saved, &start, base, result, &outcome);
  }
  if (outcome.failed != NULL) {
    *failed = outcome.failed;
    errno = outcome.error;
    return -1;
  }
  return 0;
}

unsigned long measure_rate(unsigned long count, const struct timespec* cpu)
{
  const double seconds = (double)cpu->tv_sec + (double)cpu->tv_nsec / 1e9;
  double rate = 0.0;
  if (seconds <= 0.0) {
    return 0;
  }
  rate = (double)count / seconds + 0.5;
  if (rate >= (double)ULONG_MAX) {
    return ULONG_MAX;
  }
  return (unsigned long)rate;
}

static size_t put_text(char* line, size_t at, const char* text)
{
  while (*text != '\0') {
    line[at++] = *text++;
  }
  return at;
}

/* n in decimal, at least `digits` of them. */
static size_t put_number(char* line, size_t at, unsigned long n, size_t digits)
{
  char reversed[24];
  size_t k = 0;
  do {
    reversed[k++] = (char)('0' + n % 10);
    n /= 10;
  } while (n != 0 || k < digits);
  while (k > 0) {
    line[at++] = reversed[--k];
  }
  return at;
}

void measure_line(char line[MEASURE_LINE_SIZE], const struct measure_result* result)
{
  /* The span to the millisecond, rounded to the nearest. */
  unsigned long seconds = result->cpu.tv_sec > 0 ? (unsigned long)result->cpu.tv_sec : 0;
  unsigned long ms = result->cpu.tv_nsec > 0 ? (unsigned long)(result->cpu.tv_nsec + 500000L) / 1000000UL : 0;
  size_t at = 0;
  if (ms == 1000) {
    seconds += 1;
    ms = 0;
  }
  at = put_text(line, at, "profiling sample rate: ");
  at = put_number(line, at, measure_rate(result->count, &result->cpu), 1);
  at = put_text(line, at, " Hz (");
  at = put_number(line, at, result->count, 1);
  at = put_text(line, at, " SIGPROF in ");
  at = put_number(line, at, seconds, 1);
  at = put_text(line, at, ".");
  at = put_number(line, at, ms, 3);
  at = put_text(line, at, " s of CPU time)\n");
  line[at] = '\0';
}

int measure_seconds(const char* text, struct timespec* duration)
{
  long seconds = 0;
  long nanoseconds = 0;
  long scale = 100000000L;
  const char* p = text;
  if (*p < '0' || *p > '9') {
    return -1;
  }
  for (; *p >= '0' && *p <= '9'; ++p) {
    seconds = seconds * 10 + (*p - '0');
    if (seconds > MOST_SECONDS) {
      return -1; /* and before it could overflow */
    }
  }
  if (*p == '.') {
    ++p;
    if (*p < '0' || *p > '9') {
      return -1;
    }
    for (; *p >= '0' && *p <= '9'; ++p) {
      if (scale == 0) {
        return -1; /* finer than a nanosecond */
      }
      nanoseconds += (*p - '0') * scale;
      scale /= 10;
    }
  }
  if (*p != '\0' || (seconds == MOST_SECONDS && nanoseconds != 0) ||
      (seconds == 0 && nanoseconds < LEAST_NANOSECONDS)) {
    return -1;
  }
  duration->tv_sec = (time_t)seconds;
  duration->tv_nsec = nanoseconds;
  return 0;
}
