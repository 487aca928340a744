/* profile-frequency: prints what __profile_frequency answers on this machine.
 * Note that the call disarms this process's ITIMER_REAL. */
#include <prof-freq.h>
#include <stdio.h>

/* The unit calls the profiling hook on entry; this program profiles nothing. */
void mcount(void);
void mcount(void) {}

int main(void)
{
  const int hz = __profile_frequency();
  if (hz == 0) {
    puts("profiling frequency: 0 Hz (no usable interval)");
  } else {
    printf("profiling frequency: %d Hz\n", hz);
  }
  return 0;
}
