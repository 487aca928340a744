// What a kernel may report as the interval in force after the request, and the
// rate __profile_frequency must give for it. One table for both ways of
// answering for a kernel: the link-time stand-in for setitimer and the
// injection at the system call both check these rows.
#ifndef PROF_FREQ_TESTS_ANSWERS_H
#define PROF_FREQ_TESTS_ANSWERS_H

#include <climits>
#include <vector>

#include <sys/time.h>

struct Answer {
  const char* name;
  long long sec;   // it_interval.tv_sec read back
  long long usec;  // it_interval.tv_usec read back
  int hz;          // the rate it must give
};

inline std::vector<Answer> answers()
{
  std::vector<Answer> rows = {
      {"Tick10ms", 0, 10000, 100},
      {"Tick4ms", 0, 4000, 250},
      {"Tick1ms", 0, 1000, 1000},
      // Ticks that do not divide a second: the rate truncates. The fractions
      // of .5 and more tell truncation from rounding to nearest.
      {"Tick3msTruncates", 0, 3000, 333},
      {"Tick1500usTruncates", 0, 1500, 666},
      {"Tick6usTruncates", 0, 6, 166666},
      {"Tick3usTruncates", 0, 3, 333333},
      // The only divisors of 1000001 below a second: any other numerator
      // than one million shows here.
      {"Tick101us", 0, 101, 9900},
      {"Tick9901us", 0, 9901, 100},
      {"Tick2usIsTheLargest", 0, 2, 500000},
      {"Unrounded1us", 0, 1, 0},
      {"NoInterval", 0, 0, 0},
      {"NegativeOne", 0, -1, 0},
      {"NegativeTwo", 0, -2, 0},
      {"MostNegative32", 0, INT_MIN, 0},
      {"JustUnderASecond", 0, 999999, 1},
      {"ExactlyASecondOfMicroseconds", 0, 1000000, 1},
      {"OverASecondOfMicroseconds", 0, 1000001, 0},
      {"Largest32", 0, INT_MAX, 0},
      // Only the microseconds count.
      {"SecondsIgnored1s500ms", 1, 500000, 2},
      {"SecondsIgnoredExactly1s", 1, 0, 0},
      {"SecondsIgnored5s20ms", 5, 20000, 50},
      {"SecondsIgnoredNegative", -1, 4000, 250},
  };
  if (sizeof(suseconds_t) > 4) {
    // A wide field must be compared as it is, not cut to 32 bits first
    // (2^32 + 2 cut would read as 2 us).
    rows.push_back({"Wide2Pow32Plus2", 0, (1LL << 32) + 2, 0});
    rows.push_back({"Wide2Pow32Plus4000", 0, (1LL << 32) + 4000, 0});
    rows.push_back({"WideMostNegative", 0, LLONG_MIN, 0});
    rows.push_back({"WideNegative2Pow32Plus2", 0, -((1LL << 32) - 2), 0});
  }
  return rows;
}

// The record a kernel reports for a row. The initial value is set too, so
// that a routine which reads any other field than the interval's microseconds
// gets a wrong rate.
inline itimerval answer_record(const Answer& row)
{
  itimerval t{};
  t.it_interval.tv_sec = static_cast<time_t>(row.sec);
  t.it_interval.tv_usec = static_cast<suseconds_t>(row.usec);
  t.it_value.tv_sec = 7;
  t.it_value.tv_usec = 3;
  return t;
}

#endif
