/* consumer: a C program built against the library as a user's would be,
 * with the tests' counting hook (hook.c); it calls the routine once, and fails
 * unless the hook ran once and the answer is a rate the routine can give. */
#include <prof-freq.h>
#include <stdio.h>

#include "hook.h"

int main(void)
{
  const int hz = __profile_frequency();
  const unsigned long hooks = hook_calls();
  printf("consumer: %d Hz, hook ran %lu time(s)\n", hz, hooks);
  return hooks == 1 && hz >= 0 && hz <= 500000 ? 0 : 1;
}
