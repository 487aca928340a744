/* Calls __profile_frequency once and prints the rate and the errno it left
 * (zeroed before the call), then how often the profiling hook ran. The
 * syscall tests run it under strace, which scripts the kernel's answers. */
#include <prof-freq.h>

#include <errno.h>
#include <stdio.h>

/* Only the archive built here calls the tests' hook, so its count proves which
 * __profile_frequency ran. */
#include "hook.h"

int main(void)
{
  int hz = 0;
  int error = 0;
  errno = 0;
  hz = __profile_frequency();
  error = errno;
  printf("rate %d errno %d\nhooks %lu\n", hz, error, hook_calls());
  return 0;
}
