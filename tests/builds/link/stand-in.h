/* What the preloaded stand-ins answer: no clock's rate, and not the
 * archive's on any kernel the tests run on. */
#ifndef PROF_FREQ_TESTS_STAND_IN_H
#define PROF_FREQ_TESTS_STAND_IN_H
#define STAND_IN_RATE 4242
#endif
