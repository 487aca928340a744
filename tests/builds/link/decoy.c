/* Preloaded before the loads of link/, built twice: libdecoy.so defines
 * DECOY_NAME __profile_frequency, with the counting mcount (tests/harness/hook.c)
 * beside it, so that every archive copy in the process counts here;
 * libdecoy-alias.so, __profile_frequency_needs_lprof_freq, the header's name.
 * A call bound by name to anything but its own object's copy of the archive
 * reaches one of them, answers 4242, calls no hook, and shows. */
__attribute__((visibility("default"))) int DECOY_NAME(void) { return 4242; }
