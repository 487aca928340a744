/* caller [CALLS]: calls __profile_frequency CALLS times (default 1; 0 only
 * shows that the program runs) and prints, for each call, the rate and the
 * errno it left (errno is zeroed before each), then how often the profiling
 * hook ran. The syscall tests run it under strace, which scripts the kernel's
 * answers. */
#include <prof-freq.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* The consumer built with the 64-bit time_t must really have it. */
#if defined(_TIME_BITS) && _TIME_BITS == 64
typedef char caller_time_t_is_64_bits[sizeof(time_t) == 8 ? 1 : -1];
#endif

/* Only the archive built here calls the tests' hook, so its count proves which
 * __profile_frequency ran. */
#include "hook.h"

int main(int argc, char** argv)
{
  long calls = 1;
  long i = 0;
  if (argc > 1) {
    char* end = NULL;
    calls = strtol(argv[1], &end, 10);
    if (*end != '\0' || calls < 0 || calls > 100) {
      (void)fprintf(stderr, "caller: bad call count '%s'\n", argv[1]);
      return 2;
    }
  }
  for (i = 0; i < calls; ++i) {
    int hz = 0;
    int error = 0;
    errno = 0;
    hz = __profile_frequency();
    error = errno;
    printf("rate %d errno %d\n", hz, error);
  }
  printf("hooks %lu\n", hook_calls());
  return 0;
}
