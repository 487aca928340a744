/* profile-frequency: prints what __profile_frequency answers where it runs.
 * The call disarms this process's ITIMER_REAL; --help and --version make no
 * call. */
#include <prof-freq.h>
#include <stdio.h>
#include <string.h>

#ifndef PROF_FREQ_VERSION
#error "PROF_FREQ_VERSION must be defined by the build"
#endif

/* The unit calls the profiling hook on entry; this program profiles nothing,
 * and its hook stays out of any -pg instrumentation, which would make it call
 * itself. */
void mcount(void) __attribute__((no_instrument_function));
void mcount(void) {}

static const char usage[] =
    "usage: profile-frequency [--help | --version]\n"
    "Prints the tick rate, in hertz, of the clock behind this process's\n"
    "interval timers, as __profile_frequency(3) finds it. 0 Hz means the\n"
    "system gave back no usable interval: treat the rate as unknown.\n";

/* Standard output written in full, or exit status 1. */
static int finish(void) { return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1; }

int main(int argc, char** argv)
{
  int hz = 0;
  if (argc > 1) {
    const char* refused = argv[1];
    if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "--version") == 0) {
      if (argc == 2 && argv[1][2] == 'h') {
        (void)fputs(usage, stdout);
        return finish();
      }
      if (argc == 2) {
        (void)printf("profile-frequency (prof-freq) %s\n", PROF_FREQ_VERSION);
        return finish();
      }
      refused = argv[2]; /* neither takes an argument */
    }
    (void)fprintf(stderr, "profile-frequency: unknown argument '%s' (see --help)\n", refused);
    return 2;
  }

  hz = __profile_frequency();
  if (hz == 0) {
    (void)puts("profiling frequency: 0 Hz (no usable interval)");
  } else {
    (void)printf("profiling frequency: %d Hz\n", hz);
  }
  return finish();
}
