/* Preloaded, for the loads that must succeed, beside decoy.c: the name the
 * header gives its callers, so that a caller's reference bound by name, not
 * to its own object's copy, reaches this one and shows. */
#include "decoy.h"

__attribute__((visibility("default"))) int __profile_frequency_needs_lprof_freq(void) { return DECOY_RATE; }
