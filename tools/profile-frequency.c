/* profile-frequency: prints what __profile_frequency answers where it runs,
 * or, with --measure, the rate at which ITIMER_PROF really samples a busy
 * process. The call disarms this process's ITIMER_REAL; --help, --version
 * and --measure make no call. */
#define _POSIX_C_SOURCE 199309L
#include <errno.h>
#include <prof-freq.h>
#include <stdio.h>
#include <string.h>

#include "measure.h"

#ifndef PROF_FREQ_VERSION
#error "PROF_FREQ_VERSION must be defined by the build"
#endif

/* The unit calls the profiling hook on entry; this program profiles nothing,
 * and its hook stays out of any -pg instrumentation, which would make it call
 * itself. */
void mcount(void) __attribute__((no_instrument_function));
void mcount(void) {}

static const char usage[] =
    "usage: profile-frequency [--help | --version | --measure[=SECONDS]] [--]\n"
    "Prints the tick rate, in hertz, of the clock behind this process's\n"
    "interval timers, as __profile_frequency(3) finds it. 0 Hz means the\n"
    "system gave back no usable interval: treat the rate as unknown.\n"
    "--measure instead counts the SIGPROF that ITIMER_PROF delivers while the\n"
    "command spins for SECONDS of CPU time (0.1 to 60, by default 1), and\n"
    "prints that rate: the samples a second of CPU time a profiler gets.\n";

/* A refused argument is shown on one line: at most this many of its bytes,
 * each outside printable ASCII, and the backslash, escaped. */
enum { SHOWN_BYTES = 64, SHOWN_SIZE = SHOWN_BYTES * 4 + 4 };

static void show(char shown[SHOWN_SIZE], const char* argument)
{
  size_t at = 0;
  size_t n = 0;
  for (; argument[n] != '\0' && n < SHOWN_BYTES; ++n) {
    const unsigned char c = (unsigned char)argument[n];
    if (c == '\\') {
      shown[at++] = '\\';
      shown[at++] = '\\';
    } else if (c >= 0x20 && c < 0x7f) {
      shown[at++] = (char)c;
    } else {
      shown[at++] = '\\';
      shown[at++] = (char)('0' + (c >> 6));
      shown[at++] = (char)('0' + ((c >> 3) & 7));
      shown[at++] = (char)('0' + (c & 7));
    }
  }
  if (argument[n] != '\0') {
    shown[at++] = '.';
    shown[at++] = '.';
    shown[at++] = '.';
  }
  shown[at] = '\0';
}

static int refuse(const char* what, const char* argument, const char* why)
{
  char shown[SHOWN_SIZE];
  show(shown, argument);
  (void)fprintf(stderr, "profile-frequency: %s '%s' (%ssee --help)\n", what, shown, why);
  return 2;
}

/* Standard output written in full and closed, or a message and exit status
 * 1: a full device or a closed descriptor may show only at the flush, or
 * only at the close. */
static int finish(void)
{
  int failed = ferror(stdout);
  int error = 0;
  errno = 0;
  if (fflush(stdout) != 0) {
    failed = 1;
    error = errno;
  }
  errno = 0;
  if (fclose(stdout) != 0) {
    failed = 1;
    if (error == 0) {
      error = errno;
    }
  }
  if (!failed) {
    return 0;
  }
  if (error != 0) {
    (void)fprintf(stderr, "profile-frequency: write error: %s\n", strerror(error));
  } else {
    (void)fputs("profile-frequency: write error\n", stderr);
  }
  return 1;
}

static int cpu_time(struct timespec* now) { return clock_gettime(CLOCK_PROCESS_CPUTIME_ID, now); }

static int run_measure(const struct timespec* duration)
{
  static const struct measure_ops kernel = {setitimer, sigaction, sigprocmask, cpu_time};
  struct measure_result result;
  const char* failed = "";
  char line[MEASURE_LINE_SIZE];
  if (measure(&kernel, duration, &result, &failed) != 0) {
    (void)fprintf(stderr, "profile-frequency: %s: %s\n", failed, strerror(errno));
    return 1;
  }
  measure_line(line, &result);
  (void)fputs(line, stdout);
  return finish();
}

static int run_plain(void)
{
  int hz = 0;
  /* The routine sets errno only when setitimer fails: 0 with errno still 0
   * is the system's "no usable interval", anything else a refusal. */
  errno = 0;
  hz = __profile_frequency();
  if (hz == 0 && errno != 0) {
    (void)fprintf(stderr, "profile-frequency: setitimer: %s\n", strerror(errno));
    return 1;
  }
  if (hz == 0) {
    (void)puts("profiling frequency: 0 Hz (no usable interval)");
  } else {
    (void)printf("profiling frequency: %d Hz\n", hz);
  }
  return finish();
}

enum action { PLAIN, HELP, VERSION, MEASURE, REFUSED, BAD_SECONDS };

/* What an option asks for; REFUSED for no option of this command. */
static enum action option(const char* argument, struct timespec* duration)
{
  static const char measure_option[] = "--measure=";
  if (strcmp(argument, "--help") == 0) {
    return HELP;
  }
  if (strcmp(argument, "--version") == 0) {
    return VERSION;
  }
  if (strcmp(argument, "--measure") == 0) {
    return MEASURE;
  }
  if (strncmp(argument, measure_option, sizeof measure_option - 1) == 0) {
    return measure_seconds(argument + sizeof measure_option - 1, duration) == 0 ? MEASURE : BAD_SECONDS;
  }
  return REFUSED;
}

int main(int argc, char** argv)
{
  enum action action = PLAIN;
  struct timespec duration = {1, 0};
  int operands = 0; /* past "--" */
  int i = 0;
  /* At most one option, then perhaps "--", and no operand. */
  for (i = 1; i < argc; ++i) {
    enum action asked = REFUSED;
    if (!operands && strcmp(argv[i], "--") == 0) {
      operands = 1;
      continue;
    }
    if (!operands && action == PLAIN) {
      asked = option(argv[i], &duration);
    }
    if (asked == BAD_SECONDS) {
      return refuse("invalid seconds in", argv[i], "a decimal number from 0.1 to 60; ");
    }
    if (asked == REFUSED) {
      return refuse("unknown argument", argv[i], "");
    }
    action = asked;
  }

  switch (action) {
    case HELP:
      (void)fputs(usage, stdout);
      return finish();
    case VERSION:
      (void)printf("profile-frequency (prof-freq) %s\n", PROF_FREQ_VERSION);
      return finish();
    case MEASURE:
      return run_measure(&duration);
    default:
      return run_plain();
  }
}
