/* __profile_frequency: the profiling frequency, the rate of the clock behind
 * the interval timers.
 * Usable from C and C++. A call disarms the process's ITIMER_REAL, and the
 * routine calls the profiling hook mcount; see __profile_frequency(3).
 * Every object that includes this header, a program or a shared object,
 * links libprof-freq.a itself: its calls go, by the name below, to the copy
 * of the routine that its own link took from the archive, whatever else the
 * process loads. Linked without -lprof-freq, it fails to link, or a shared
 * object to load, on an undefined __profile_frequency_needs_lprof_freq,
 * rather than run another library's __profile_frequency.
 */
#ifndef PROF_FREQ_H
#define PROF_FREQ_H

#if defined(__cplusplus) && __cplusplus >= 201103L
#define PROF_FREQ_NOEXCEPT noexcept
#else
#define PROF_FREQ_NOEXCEPT
#endif

/* Callers refer to the routine by the name of its alias, which only the
 * archive defines, with hidden visibility: the link binds each caller to
 * the copy in its own object, and no other object's symbol can stand in for
 * it. The unit defines the routine under its exported name. */
#if defined(PROF_FREQ_DEFINING)
#define PROF_FREQ_OWN
#else
#define PROF_FREQ_OWN __asm__("__profile_frequency_needs_lprof_freq")
#endif

#if defined(__cplusplus)
extern "C" {
#endif

/* Returns the profiling frequency in hertz, or 0 when the system gives back
 * no usable timer interval. */
int __profile_frequency(void) PROF_FREQ_NOEXCEPT PROF_FREQ_OWN;

#if defined(__cplusplus)
}
#endif

/* The reference from every file that includes this header, so that its
 * object needs the archive though it calls nothing: __used__ keeps it
 * through optimization and LTO, __retain__ through --gc-sections. The
 * attributes are spelled as reserved names, which a caller's macros cannot
 * take. The unit, which defines the routine, has no need of it. */
#if defined(__has_attribute) && !defined(PROF_FREQ_DEFINING)
#if __has_attribute(__retain__)
#define PROF_FREQ_KEEP __attribute__((__used__, __retain__))
#else
#define PROF_FREQ_KEEP __attribute__((__used__))
#endif
/* A constant address, fixed at link time, of a function; (void) is C's way to
 * say that it takes no arguments. */
/* NOLINTBEGIN(cppcoreguidelines-interfaces-global-init,cppcoreguidelines-avoid-non-const-global-variables) */
/* NOLINTBEGIN(modernize-redundant-void-arg) */
static int (*const __profile_frequency_link_check)(void) PROF_FREQ_KEEP = __profile_frequency;
/* NOLINTEND(modernize-redundant-void-arg) */
/* NOLINTEND(cppcoreguidelines-interfaces-global-init,cppcoreguidelines-avoid-non-const-global-variables) */
#undef PROF_FREQ_KEEP
#endif

#undef PROF_FREQ_OWN
#undef PROF_FREQ_NOEXCEPT

#endif /* PROF_FREQ_H */
