// __profile_frequency: requests a reload interval of 1 us on ITIMER_REAL,
// reads back the interval the system kept, and turns that into a rate in
// hertz. A system that rounds the interval to its clock's resolution reports
// that clock's rate; one that keeps it unrounded, or keeps none for a disarmed
// timer, as Linux does, gets 0.
#define PROF_FREQ_DEFINING
#include "prof-freq.h"

#include <sys/time.h>

#if defined(__x86_64__) && defined(__ILP32__)
#error "prof-freq builds for 32-bit x86 (-m32) or x86_64 (-m64), not for x32 (-mx32)"
#endif

#if defined(__i386__)
// The 32-bit x86 ABI this unit is built for: a 32-bit time_t, so the call is
// to setitimer itself, not __setitimer64, and every field of the record is a 32-bit signed integer.
static_assert(sizeof(time_t) == 4, "32-bit x86 build needs the 32-bit time_t");
static_assert(sizeof(timeval::tv_sec) == 4 && sizeof(timeval::tv_usec) == 4, "timeval fields must be 32 bits");
static_assert(static_cast<decltype(timeval::tv_sec)>(-1) < 0 && static_cast<decltype(timeval::tv_usec)>(-1) < 0,
              "timeval fields must be signed");
#endif

// Exported even from a build with -fvisibility=hidden: a shared object made
// from the archive must still offer the routine.
extern "C" __attribute__((visibility("default"))) int __profile_frequency(void) noexcept
{
  // The fields are stored one by one: an aggregate initializer lets a
  // compiler at -O0 call memset or copy from a constant, and the archive must
  // need nothing but setitimer and mcount.
  //
  // The request: reload interval 1 us, initial value zero, which leaves the
  // timer disarmed.
  itimerval tim;  // NOLINT(cppcoreguidelines-pro-type-member-init): every field is stored below
  tim.it_interval.tv_sec = 0;
  tim.it_interval.tv_usec = 1;
  tim.it_value.tv_sec = 0;
  tim.it_value.tv_usec = 0;
  if (setitimer(ITIMER_REAL, &tim, nullptr) != 0) {
    return 0;  // The request was refused; a read-back would report someone else's timer.
  }

  // Read back with an all-zero setting rather than a null one; see
  // __profile_frequency(3), IMPLEMENTATION NOTES. A failed read-back leaves
  // the request's 1 us in the record, which yields 0 below.
  itimerval off;  // NOLINT(cppcoreguidelines-pro-type-member-init): every field is stored below
  off.it_interval.tv_sec = 0;
  off.it_interval.tv_usec = 0;
  off.it_value.tv_sec = 0;
  off.it_value.tv_usec = 0;
  (void)setitimer(ITIMER_REAL, &off, &tim);

  // Only the microseconds count: a read-back of 1.5 s gives 2 Hz. Below 2 us
  // there is no usable rate; a tv_usec above 1,000,000 gives 0, as the
  // division would, and the bound keeps the division in 32 bits whatever the
  // width of suseconds_t.
  const auto usec = tim.it_interval.tv_usec;
  if (usec < 2 || usec > 1000000) {
    return 0;
  }
  return 1000000 / static_cast<int>(usec);
}

// The name by which every file that includes the header calls the routine.
// Hidden: only the copy that the file's own object links from the archive
// can satisfy it, and the link binds the calls to that copy, where no object
// loaded or preloaded before it can take its place, as one that exports
// __profile_frequency would.
extern "C" __attribute__((visibility("hidden"), alias("__profile_frequency"))) int __profile_frequency_needs_lprof_freq(
    void) noexcept;
