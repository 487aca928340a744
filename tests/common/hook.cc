#include "hook.h"

namespace {
unsigned long calls;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the hook has nowhere else to count
}

extern "C" void mcount(void) { ++calls; }

unsigned long hook_calls() { return calls; }
