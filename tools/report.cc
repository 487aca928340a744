#include "report.h"

#include <array>
#include <cstdio>

namespace profile_frequency {

namespace {

// A refused argument is shown on one line: at most this many of its bytes,
// each outside printable ASCII, and the backslash, escaped.
constexpr std::size_t shown_bytes = 64;

// The span --measure takes, in nanoseconds: below 0.1 s a 100 Hz tick gives
// fewer than ten samples, and a minute of CPU time steadies any figure.
constexpr std::int64_t least_ns = second_ns / 10;
constexpr std::int64_t most_ns = 60 * second_ns;

// Below this share of a processor, in hundredths, the process waited for
// others for at least a tenth of the ticks it spanned.
constexpr long long shared_below = 90;

// A resolution in nanoseconds; false where that does not fit in 64 bits, as
// no clock's does.
bool nanoseconds_of(std::int64_t seconds, std::int64_t nanoseconds, std::int64_t& ns)
{
  std::int64_t whole = 0;
  return !__builtin_mul_overflow(seconds, second_ns, &whole) && !__builtin_add_overflow(whole, nanoseconds, &ns);
}

// The rate, in hertz, of a clock that moves by ns, rounded to the nearest; 0
// where that gives none: above 2 s it rounds to 0.
long long rate_of(std::int64_t ns)
{
  if (ns <= 0 || ns > 2 * second_ns) {
    return 0;
  }
  return (2 * second_ns + ns) / (2 * ns);
}

// A share in hundredths, as "0.90".
std::string hundredths(long long share)
{
  std::array<char, 32> text{};
  (void)std::snprintf(text.data(), text.size(), "%lld.%02lld", share / 100, share % 100);
  return text.data();
}

}  // namespace

std::string show(std::string_view argument)
{
  std::string shown;
  for (const char byte : argument.substr(0, shown_bytes)) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\\') {
      shown += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      shown += byte;
    } else {
      shown += '\\';
      shown += static_cast<char>('0' + (c >> 6U));
      shown += static_cast<char>('0' + ((c >> 3U) & 7U));
      shown += static_cast<char>('0' + (c & 7U));
    }
  }
  if (argument.size() > shown_bytes) {
    shown += "...";
  }
  return shown;
}

std::string seconds_text(std::int64_t ns)
{
  const std::uint64_t size = ns < 0 ? 0 - static_cast<std::uint64_t>(ns) : static_cast<std::uint64_t>(ns);
  std::array<char, 32> text{};
  (void)std::snprintf(text.data(), text.size(), "%s%llu.%09llu", ns < 0 ? "-" : "",
                      static_cast<unsigned long long>(size / second_ns),
                      static_cast<unsigned long long>(size % second_ns));
  return text.data();
}

// Digits with an optional fraction of up to nine digits ("2", "0.5"), from
// 0.1 to 60; 0 for anything else, however long.
std::int64_t seconds_of(std::string_view text)
{
  const auto digit = [&text](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  std::int64_t ns = 0;
  std::size_t at = 0;
  if (!digit(at)) {
    return 0;
  }
  for (; digit(at); ++at) {
    ns = ns * 10 + (text[at] - '0') * second_ns;
    if (ns > most_ns) {
      return 0;  // and before it could overflow
    }
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!digit(at)) {
      return 0;
    }
    for (std::int64_t scale = second_ns / 10; digit(at); ++at, scale /= 10) {
      if (scale == 0) {
        return 0;  // finer than a nanosecond
      }
      ns += (text[at] - '0') * scale;
    }
  }
  if (at != text.size() || ns < least_ns || ns > most_ns) {
    return 0;
  }
  return ns;
}

report tick_report(std::int64_t seconds, std::int64_t nanoseconds)
{
  const std::string refused = "profile-frequency: CLOCK_MONOTONIC_COARSE: no rate from a resolution of ";
  std::int64_t ns = 0;
  if (!nanoseconds_of(seconds, nanoseconds, ns)) {
    return {1, "", refused + std::to_string(seconds) + " s " + std::to_string(nanoseconds) + " ns\n"};
  }
  const long long hz = rate_of(ns);
  if (hz == 0) {
    return {1, "", refused + seconds_text(ns) + " s\n"};
  }
  return {0,
          "kernel tick: " + std::to_string(hz) + " Hz (CLOCK_MONOTONIC_COARSE resolution " + seconds_text(ns) + " s)\n",
          ""};
}

report measure_report(const measurement& seen)
{
  report made{0, "", ""};
  if (seen.others != 0) {
    made.err = "profile-frequency: warning: " + std::to_string(seen.others) +
               " SIGPROF not from the timer, not counted: the rate may be low\n";
  }
  const long count = seen.total - seen.base;
  const std::int64_t span = seen.last.cpu - seen.start.cpu;
  // A SIGPROF counted while the CPU clock stood still gives no span.
  if (seen.base == 0 || count == 0 || span <= 0) {
    made.err += "profile-frequency: " + std::to_string(seen.total) + " SIGPROF in " +
                seconds_text(seen.last.cpu - seen.armed) + " s of CPU time: no rate\n";
    made.status = 1;
    return made;
  }
  const long long hz = (count * 2 * second_ns + span) / (2 * span);
  // One busy thread has at most one processor; the two clocks, read a moment
  // apart, can make it seem more.
  const std::int64_t waited = seen.last.wall - seen.start.wall;
  const long long share = waited > span ? (span * 200 + waited) / (2 * waited) : 100;
  made.out = "profiling sample rate: " + std::to_string(hz) + " Hz (" + std::to_string(count) + " SIGPROF in " +
             seconds_text(span) + " s of CPU time, " + hundredths(share) + " of a processor)\n";
  if (share < shared_below) {
    made.err += "profile-frequency: warning: " + hundredths(share) +
                " of a processor: contention changes the rate a profiler gets, and this figure is of this run only\n";
  }
  return made;
}

}  // namespace profile_frequency
