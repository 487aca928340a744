/* The profiling hook as the tests supply it, for C and C++ programs alike: it
 * counts its calls, so that a test can tell that the instrumented routine
 * built from this project ran, and how often. Only this project's archive calls
 * it: the fixtures themselves are built without -pg. */
#ifndef PROF_FREQ_TESTS_HOOK_H
#define PROF_FREQ_TESTS_HOOK_H

#if defined(__cplusplus)
extern "C" {
#endif

void mcount(void);

/* Calls of mcount since the program started. */
unsigned long hook_calls(void);

#if defined(__cplusplus)
}
#endif

#endif
