// The request __profile_frequency installs: a reload interval of 1 us and a
// zero initial value. One definition for every test and the benchmark.
#ifndef PROF_FREQ_TESTS_REQUEST_H
#define PROF_FREQ_TESTS_REQUEST_H

#include <sys/time.h>

inline itimerval request()
{
  itimerval t{};
  t.it_interval.tv_usec = 1;
  return t;
}

inline bool same(const itimerval& a, const itimerval& b)
{
  return a.it_interval.tv_sec == b.it_interval.tv_sec && a.it_interval.tv_usec == b.it_interval.tv_usec &&
         a.it_value.tv_sec == b.it_value.tv_sec && a.it_value.tv_usec == b.it_value.tv_usec;
}

#endif
