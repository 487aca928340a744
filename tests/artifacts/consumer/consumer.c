/* A C program built against an installed copy: it supplies mcount, calls the
 * routine once, and fails unless the hook ran once and the answer is a rate
 * the routine can give. */
#include <prof-freq.h>
#include <stdio.h>

static unsigned long hooks; /* NOLINT(cppcoreguidelines-avoid-non-const-global-variables): counted by mcount */

void mcount(void);
void mcount(void) { ++hooks; }

int main(void)
{
  const int hz = __profile_frequency();
  printf("consumer: %d Hz, hook ran %lu time(s)\n", hz, hooks);
  return hooks == 1 && hz >= 0 && hz <= 500000 ? 0 : 1;
}
