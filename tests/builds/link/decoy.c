/* Preloaded before every object the shared-object loads run: a routine of
 * the archive's exported name that answers DECOY_RATE and calls no hook,
 * so that a call bound by name to anything but an archive's copy reaches
 * this one, not the C library's, and shows. The counting mcount
 * (tests/harness/hook.c) is linked beside it, so that every archive copy in
 * the process counts here. */
#include "decoy.h"

__attribute__((visibility("default"))) int __profile_frequency(void) { return DECOY_RATE; }
