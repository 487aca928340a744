#include "hook.h"

static unsigned long
    calls; /* NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the hook has nowhere else to count */

void mcount(void) { ++calls; }

unsigned long hook_calls(void) { return calls; }
