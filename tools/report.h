// What profile-frequency prints, worked out from what it read: functions of
// their arguments alone, so that the tests can hold each to a table.
#ifndef PROF_FREQ_TOOLS_REPORT_H
#define PROF_FREQ_TOOLS_REPORT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace profile_frequency {

constexpr std::int64_t second_ns = 1000000000;

// What a run prints on each stream, and its exit status: 0 once standard
// output is written in full.
struct report {
  int status;
  std::string out;
  std::string err;
};

// A refused argument as its message shows it: on one line, and cut.
std::string show(std::string_view argument);

// A span of nanoseconds in seconds, to the nanosecond: "0.004000000".
std::string seconds_text(std::int64_t ns);

// The nanoseconds that --measure=SECONDS asks for; 0 for seconds it refuses.
std::int64_t seconds_of(std::string_view text);

// --tick's report of the coarse clock's resolution, its two fields as the
// kernel gave them.
report tick_report(std::int64_t seconds, std::int64_t nanoseconds);

// A moment of the measurement, on the process's CPU clock and on the
// monotonic clock, in nanoseconds.
struct instant {
  std::int64_t cpu;
  std::int64_t wall;
};

// What --measure saw: the timer's SIGPROF counted when the span started (0
// when none came) and when the count stopped, the others counted, the CPU
// clock when the timer was armed, and the span's two ends.
struct measurement {
  long base;
  long total;
  long others;
  std::int64_t armed;
  instant start;
  instant last;
};

report measure_report(const measurement& seen);

}  // namespace profile_frequency

#endif
