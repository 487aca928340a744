/* __profile_frequency: the tick rate of the clock behind the interval timers.
 * Usable from C and C++. A call disarms the process's ITIMER_REAL, and the
 * routine calls the profiling hook mcount; see __profile_frequency(3).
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

#if defined(__cplusplus)
}
#endif

#undef PROF_FREQ_NOEXCEPT

#endif /* PROF_FREQ_H */
