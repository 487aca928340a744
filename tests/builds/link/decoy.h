/* What the preloaded decoys answer: no clock's rate, and not the
 * archive's on any kernel the tests run on. */
#ifndef PROF_FREQ_TESTS_DECOY_H
#define PROF_FREQ_TESTS_DECOY_H
#define DECOY_RATE 4242
#endif
