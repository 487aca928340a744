// The profiling hook as the tests supply it: it counts its calls, so a test
// can tell that the instrumented routine built from this project ran, and
// when.
#ifndef PROF_FREQ_TESTS_HOOK_H
#define PROF_FREQ_TESTS_HOOK_H

extern "C" void mcount(void);

// Calls of mcount since the program started.
unsigned long hook_calls();

#endif
