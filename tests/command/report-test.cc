// What the command prints, held to a table a function: the refused argument
// as shown, --measure's seconds read and shown, --tick's report of a
// resolution, and --measure's of what it counted.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report.h"

namespace {

namespace pf = profile_frequency;

// One millisecond in nanoseconds, the unit of the tables' times: 4 * ms is 4000000 ns.
constexpr std::int64_t ms = 1000000;
// The largest 64-bit count. As a field of a resolution it makes the total in nanoseconds overflow.
constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();

// Compares the exit status, standard output and standard error texts one by one. The EXPECT forms
// do not stop at a mismatch, so a failing row shows each part that differs.
void expect_report(const pf::report& made, const pf::report& expected)
{
  EXPECT_EQ(made.status, expected.status);
  EXPECT_EQ(made.out, expected.out);
  EXPECT_EQ(made.err, expected.err);
}

// An argument as raw bytes, and the text that show must make of it.
struct Shown {
  std::string argument;
  std::string shown;
};

// An empty fixture, which ties the TEST_P body to its table. Each row runs as a test of its own,
// so one that fails does not hide the rest.
class Show : public ::testing::TestWithParam<Shown> {};

TEST_P(Show, EscapedAndCut) { EXPECT_EQ(pf::show(GetParam().argument), GetParam().shown); }

// A function and not a constant array, as some rows are built by repetition. The limit these rows
// hold is 64 bytes of the argument, not 64 characters of the result; "..." marks what was cut.
std::vector<Shown> shown_cases()
{
  // Two bytes, one from each end of the range that needs escaping. Where char is signed, \377 is
  // negative, so an escape made without going through unsigned char would come out wrong.
  const std::string low_high = "\001\377";
  std::string bytes64;
  std::string shown64;
  // 32 pairs make 64 argument bytes and 256 shown characters. The row must come back whole, which
  // fails if the cut is made on the escaped text.
  for (int i = 0; i < 32; ++i) {
    bytes64 += low_high;
    shown64 += "\\001\\377";
  }
  const std::string x64(64, 'x');
  // With a newline after it, the escaped byte is the 64th: it must appear in full as \012, and
  // only the z that follows is cut.
  const std::string y63(63, 'y');
  // A backslash is doubled, so that one in the argument cannot be taken for the start of an
  // escape. The two UTF-8 bytes of an accented letter are escaped singly.
  return {{"", ""},
          {"a\nb\033[0m\t\177\\c", R"(a\012b\033[0m\011\177\\c)"},
          {"caf\xc3\xa9", "caf\\303\\251"},
          {x64, x64},
          {x64 + "z", x64 + "..."},
          {y63 + "\nz", y63 + "\\012..."},
          {bytes64, shown64},
          {bytes64 + low_high, shown64 + "..."}};
}
INSTANTIATE_TEST_SUITE_P(Arguments, Show, ::testing::ValuesIn(shown_cases()));

// Zero can stand for a refusal because no accepted value is near it: the rows take 0.1 s to 60 s,
// both ends included, and refuse one nanosecond beyond either.
struct Seconds {
  const char* text;
  std::int64_t ns;  // 0: refused
};

class SecondsOf : public ::testing::TestWithParam<Seconds> {};

// The refused rows include forms that strtod would accept, such as 1e0, +1, .5, 0x10, inf and a
// leading space, so the reader cannot be replaced by it.
TEST_P(SecondsOf, ReadOrRefused) { EXPECT_EQ(pf::seconds_of(GetParam().text), GetParam().ns); }

// 36028797018963969 s is 1 s and a multiple of 2^64 ns: it must be refused
// before the nanoseconds could wrap. Ten decimals are refused, zeros too.
const Seconds seconds_cases[] = {{"0.1", 100 * ms},
                                 {"0.100000000", 100 * ms},
                                 {"0.123456789", 123456789},
                                 {"1.004", 1004 * ms},
                                 {"2", 2000 * ms},
                                 {"60", 60000 * ms},
                                 {"60.000000000", 60000 * ms},
                                 {"0000000000000000000001", 1000 * ms},
                                 {"", 0},
                                 {"0", 0},
                                 {"0.0", 0},
                                 {"0.09", 0},
                                 {"0.099999999", 0},
                                 {"60.000000001", 0},
                                 {"60.1", 0},
                                 {"61", 0},
                                 {"100000000000000000000", 0},
                                 {"36028797018963969", 0},
                                 {"1e0", 0},
                                 {"-1", 0},
                                 {"+1", 0},
                                 {".5", 0},
                                 {"1.", 0},
                                 {"1.2.3", 0},
                                 {"abc", 0},
                                 {" 1", 0},
                                 {"1 ", 0},
                                 {"0x10", 0},
                                 {"1.0000000001", 0},
                                 {"1.0000000000", 0},
                                 {"inf", 0},
                                 {"nan", 0},
                                 {"1\n", 0}};
INSTANTIATE_TEST_SUITE_P(Measure, SecondsOf, ::testing::ValuesIn(seconds_cases));

struct Span {
  std::int64_t ns;
  const char* text;
};

class SecondsText : public ::testing::TestWithParam<Span> {};

// The sign needs care at both ends. For -5 the whole seconds are 0 and carry no minus, and the
// lowest 64-bit value has no positive counterpart to negate it into.
TEST_P(SecondsText, ToTheNanosecond) { EXPECT_EQ(pf::seconds_text(GetParam().ns), GetParam().text); }

const Span span_cases[] = {{0, "0.000000000"},
                           {4 * ms, "0.004000000"},
                           {-5, "-0.000000005"},
                           {59992 * ms, "59.992000000"},
                           {most, "9223372036.854775807"},
                           {std::numeric_limits<std::int64_t>::min(), "-9223372036.854775808"}};
INSTANTIATE_TEST_SUITE_P(Spans, SecondsText, ::testing::ValuesIn(span_cases));

// A resolution's two fields, as the kernel gave them, and what --tick makes
// of them: the rate with the total shown, or no rate (hz 0).
struct Resolution {
  // The pair need not be normalized: 1 s with -500 ms is a total of 0.5 s, hence 2 Hz, and 0 s
  // with 2000 ms counts as 2 s.
  std::int64_t seconds;
  std::int64_t nanoseconds;
  const char* shown;
  int hz;
};

class Tick : public ::testing::TestWithParam<Resolution> {};

// A rate goes to standard output with status 0. Without one, standard output stays empty, the
// message goes to standard error and the status is 1.
TEST_P(Tick, RateOrNone)
{
  const Resolution& row = GetParam();
  const std::string shown = row.shown;
  if (row.hz != 0) {
    expect_report(
        pf::tick_report(row.seconds, row.nanoseconds),
        {0, "kernel tick: " + std::to_string(row.hz) + " Hz (CLOCK_MONOTONIC_COARSE resolution " + shown + ")\n", ""});
  } else {
    expect_report(pf::tick_report(row.seconds, row.nanoseconds),
                  {1, "", "profile-frequency: CLOCK_MONOTONIC_COARSE: no rate from a resolution of " + shown + "\n"});
  }
}

// Rounded to the nearest hertz; past 64 bits of nanoseconds, the two fields
// as they came.
const Resolution resolution_cases[] = {{0, 4 * ms, "0.004000000 s", 250},
                                       {0, 10 * ms, "0.010000000 s", 100},
                                       {0, 1 * ms, "0.001000000 s", 1000},
                                       {0, 3333333, "0.003333333 s", 300},
                                       {0, 3 * ms, "0.003000000 s", 333},
                                       {0, 1500000, "0.001500000 s", 667},
                                       {0, 1, "0.000000001 s", 1000000000},
                                       {1, 500 * ms, "1.500000000 s", 1},
                                       {2, 0, "2.000000000 s", 1},
                                       {0, 2000 * ms, "2.000000000 s", 1},
                                       {1, -500 * ms, "0.500000000 s", 2},
                                       {0, 0, "0.000000000 s", 0},
                                       {2, 1, "2.000000001 s", 0},
                                       {3, 0, "3.000000000 s", 0},
                                       {0, -5, "-0.000000005 s", 0},
                                       {-1, 500 * ms, "-0.500000000 s", 0},
                                       {-1, 0, "-1.000000000 s", 0},
                                       {most, 0, "9223372036854775807 s 0 ns", 0},
                                       {1, most, "1 s 9223372036854775807 ns", 0}};
// Halves round up: 2 s is 0.5 Hz and gives 1, while one nanosecond more falls below a half, rounds
// to 0 and so is no rate. In the same way 3 ms gives 333 and 1.5 ms gives 667.
INSTANTIATE_TEST_SUITE_P(Resolutions, Tick, ::testing::ValuesIn(resolution_cases));

// What --measure counted, and what it prints of that.
struct Counted {
  // The initializers are, in order: the SIGPROF count at the span's start, the count at its end,
  // the foreign signals, the CPU time at arming, then the CPU and monotonic times at the start and
  // at the end.
  pf::measurement seen;
  pf::report expected;
};

class Measure : public ::testing::TestWithParam<Counted> {};

TEST_P(Measure, LineAndMessages) { expect_report(pf::measure_report(GetParam().seen), GetParam().expected); }

// The share is passed as the text expected, with two decimals. The table puts the limit between
// 0.90, which brings no warning, and 0.89, which does.
std::string shared(const char* share)
{
  return std::string("profile-frequency: warning: ") + share +
         " of a processor: contention changes the rate a profiler gets, and this figure is of this run only\n";
}

// The wording is the same for one signal as for many.
std::string foreign(const char* count)
{
  return std::string("profile-frequency: warning: ") + count +
         " SIGPROF not from the timer, not counted: the rate may be low\n";
}

// The figures carry an opening parenthesis that is closed here, after the share. Warnings go to
// standard error and leave the status at 0.
pf::report rate(const char* figures, const char* share, const std::string& warnings)
{
  return {0, std::string("profiling sample rate: ") + figures + " s of CPU time, " + share + " of a processor)\n",
          warnings};
}

// Takes the warnings first, unlike rate, in the order they are printed: they come before the
// message, on standard error.
pf::report no_rate(const std::string& warnings, const char* figures)
{
  return {1, "", warnings + "profile-frequency: " + figures + " s of CPU time: no rate\n"};
}

// The timer armed at 0, its first SIGPROF (counted in base, not in the
// count) at 8 ms; the share is the CPU time over the monotonic clock's time.
const Counted counted_cases[] = {
    {{1, 24, 0, 0, {8 * ms, 8 * ms}, {100 * ms, 100 * ms}}, rate("250 Hz (23 SIGPROF in 0.092000000", "1.00", "")},
    {{1, 249, 0, 0, {8 * ms, 8 * ms}, {1000 * ms, 1000 * ms}}, rate("250 Hz (248 SIGPROF in 0.992000000", "1.00", "")},
    {{1, 14999, 0, 0, {8 * ms, 0}, {60000 * ms, 59992 * ms}},
     rate("250 Hz (14998 SIGPROF in 59.992000000", "1.00", "")},
    {{1, 9, 0, 0, {20 * ms, 0}, {100 * ms, 80 * ms}}, rate("100 Hz (8 SIGPROF in 0.080000000", "1.00", "")},
    {{2, 31, 0, 0, {3333333, 0}, {99999990, 96666657}}, rate("300 Hz (29 SIGPROF in 0.096666657", "1.00", "")},
    {{1, 66, 0, 0, {3 * ms, 0}, {100500000, 97500000}}, rate("667 Hz (65 SIGPROF in 0.097500000", "1.00", "")},
    {{1, 6, 0, 0, {0, 0}, {2200 * ms, 2200 * ms}}, rate("2 Hz (5 SIGPROF in 2.200000000", "1.00", "")},
    {{1, 2, 0, 0, {0, 0}, {400 * ms, 400 * ms}}, rate("3 Hz (1 SIGPROF in 0.400000000", "1.00", "")},
    {{1, 249, 0, 0, {8 * ms, 0}, {1000 * ms, 500 * ms}}, rate("250 Hz (248 SIGPROF in 0.992000000", "1.00", "")},
    {{1, 249, 0, 0, {8 * ms, 0}, {1000 * ms, 1101120000}}, rate("250 Hz (248 SIGPROF in 0.992000000", "0.90", "")},
    {{1, 249, 0, 0, {8 * ms, 0}, {1000 * ms, 1111040000}},
     rate("250 Hz (248 SIGPROF in 0.992000000", "0.89", shared("0.89"))},
    {{1, 501, 0, 0, {0, 0}, {2000 * ms, 3000 * ms}},
     rate("250 Hz (500 SIGPROF in 2.000000000", "0.67", shared("0.67"))},
    {{1, 251, 0, 0, {0, 0}, {1000 * ms, 3000 * ms}},
     rate("250 Hz (250 SIGPROF in 1.000000000", "0.33", shared("0.33"))},
    {{1, 24, 1, 0, {8 * ms, 8 * ms}, {100 * ms, 100 * ms}},
     rate("250 Hz (23 SIGPROF in 0.092000000", "1.00", foreign("1"))},
    {{1, 24, 99, 0, {8 * ms, 0}, {100 * ms, 184 * ms}},
     rate("250 Hz (23 SIGPROF in 0.092000000", "0.50", foreign("99") + shared("0.50"))},
    // No span: no SIGPROF, one alone, or a CPU clock that did not move past
    // the span's start; the message gives the CPU time from arming.
    {{0, 0, 0, 1 * ms, {302 * ms, 0}, {302 * ms, 0}}, no_rate("", "0 SIGPROF in 0.301000000")},
    {{0, 0, 300, 0, {301 * ms, 0}, {301 * ms, 0}}, no_rate(foreign("300"), "0 SIGPROF in 0.301000000")},
    {{1, 1, 0, 0, {150 * ms, 0}, {300 * ms, 0}}, no_rate("", "1 SIGPROF in 0.300000000")},
    {{1, 3, 0, 0, {120 * ms, 0}, {120 * ms, 0}}, no_rate("", "3 SIGPROF in 0.120000000")}};
// In the first row 24 - 1 signals over 100 - 8 ms of CPU time give 23 / 0.092 = 250 Hz. One signal
// in 0.4 s is 2.5 Hz and rounds to 3. A share above 1, as 0.992 s of CPU time in 0.5 s, is shown
// as 1.00. Where both warnings apply, the foreign signals come first. Without a span the message
// gives the full count, the first signal included.
INSTANTIATE_TEST_SUITE_P(Counts, Measure, ::testing::ValuesIn(counted_cases));

}  // namespace
