/* __profile_frequency: the tick rate of the clock behind the interval timers.
 * Usable from C and C++. A call disarms the process's ITIMER_REAL, and the
 * routine calls the profiling hook mcount; see __profile_frequency(3).
 * A program that includes this header and is linked without -lprof-freq
 * fails to link, on an undefined __profile_frequency_needs_lprof_freq,
 * rather than run another library's __profile_frequency.
 */
#ifndef PROF_FREQ_H
#define PROF_FREQ_H

#if defined(__cplusplus) && __cplusplus >= 201103L
#define PROF_FREQ_NOEXCEPT noexcept
#else
#define PROF_FREQ_NOEXCEPT
#endif

#if defined(__cplusplus)
extern "C" {
#endif

/* Returns the clock rate in hertz, or 0 when the system gives back no usable
 * timer interval. */
int __profile_frequency(void) PROF_FREQ_NOEXCEPT;

/* Defined only by libprof-freq.a, beside the routine. */
extern const char __profile_frequency_needs_lprof_freq;

#if defined(__cplusplus)
}
#endif

/* The reference from every file that includes this header: used keeps it
 * through optimization and LTO, retain through --gc-sections. The unit,
 * which defines the symbol, has no need of it. */
#if defined(__has_attribute) && !defined(PROF_FREQ_DEFINING)
#if __has_attribute(retain)
#define PROF_FREQ_KEEP __attribute__((used, retain))
#else
#define PROF_FREQ_KEEP __attribute__((used))
#endif
/* NOLINTNEXTLINE(cppcoreguidelines-interfaces-global-init): an address, fixed at link time */
static const char* const __profile_frequency_link_check PROF_FREQ_KEEP = &__profile_frequency_needs_lprof_freq;
#undef PROF_FREQ_KEEP
#endif

#undef PROF_FREQ_NOEXCEPT

#endif /* PROF_FREQ_H */
