// profile-frequency: prints what __profile_frequency answers where it runs;
// with --tick, the kernel's tick, read from the coarse monotonic clock; with
// --measure, the rate at which ITIMER_PROF really samples a busy process, and
// the share of a processor the process had meanwhile. The call disarms this
// process's ITIMER_REAL; no other action makes it.
#include <prof-freq.h>
#include <sys/time.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#ifndef PROF_FREQ_VERSION
#error "PROF_FREQ_VERSION must be defined by the build"
#endif

// The routine calls the profiling hook on entry; this program profiles nothing,
// and its hook stays out of any -pg instrumentation, which would make it call
// itself.
extern "C" void mcount() __attribute__((no_instrument_function));
extern "C" void mcount() {}

namespace {

constexpr const char* usage =
    "usage: profile-frequency [--help | --version | --tick | --measure[=SECONDS]] [--]\n"
    "Prints the tick rate, in hertz, of the clock behind this process's\n"
    "interval timers, as __profile_frequency(3) finds it. 0 Hz means the\n"
    "system gave back no usable interval: treat the rate as unknown.\n"
    "--tick prints instead the kernel's tick, the resolution of its coarse\n"
    "monotonic clock as a rate, at no cost in CPU time.\n"
    "--measure instead counts the SIGPROF that ITIMER_PROF delivers while the\n"
    "command spins for SECONDS of CPU time (0.1 to 60, at most nine decimals,\n"
    "by default 1), and prints that rate, the samples a second of CPU time a\n"
    "profiler gets, and the share of a processor the command had meanwhile.\n"
    "At most one option is taken.\n";

constexpr std::int64_t second_ns = 1000000000;

// A system call that failed, told on standard error with exit status 1.
struct failure {
  const char* call;
  int error;
};

void check(int result, const char* call)
{
  if (result != 0) {
    throw failure{call, errno};
  }
}

// A refused argument is shown on one line: at most this many of its bytes,
// each outside printable ASCII, and the backslash, escaped.
constexpr std::size_t shown_bytes = 64;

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

int refuse(const char* what, std::string_view argument, const char* why)
{
  (void)std::fprintf(stderr, "profile-frequency: %s '%s' (%ssee --help)\n", what, show(argument).c_str(), why);
  return 2;
}

// Standard output written in full and closed, or a message and exit status
// 1: a full device or a closed descriptor may show only at the flush, or
// only at the close.
int finish()
{
  bool failed = std::ferror(stdout) != 0;
  int error = 0;
  errno = 0;
  if (std::fflush(stdout) != 0) {
    failed = true;
    error = errno;
  }
  errno = 0;
  if (std::fclose(stdout) != 0) {
    failed = true;
    if (error == 0) {
      error = errno;
    }
  }
  if (!failed) {
    return 0;
  }
  if (error != 0) {
    (void)std::fprintf(stderr, "profile-frequency: write error: %s\n", std::strerror(error));
  } else {
    (void)std::fputs("profile-frequency: write error\n", stderr);
  }
  return 1;
}

// A span of nanoseconds in seconds, to the nanosecond: "0.004000000",
// "-0.000000005".
std::string seconds_text(std::int64_t ns)
{
  const std::uint64_t size = ns < 0 ? 0 - static_cast<std::uint64_t>(ns) : static_cast<std::uint64_t>(ns);
  std::array<char, 32> text{};
  (void)std::snprintf(text.data(), text.size(), "%s%llu.%09llu", ns < 0 ? "-" : "",
                      static_cast<unsigned long long>(size / second_ns),
                      static_cast<unsigned long long>(size % second_ns));
  return text.data();
}

// The span --measure takes, in nanoseconds: below 0.1 s a 100 Hz tick gives
// fewer than ten samples, and a minute of CPU time steadies any figure.
constexpr std::int64_t least_ns = second_ns / 10;
constexpr std::int64_t most_ns = 60 * second_ns;

// Reads a span of seconds, digits with an optional fraction of up to nine
// digits ("2", "0.5"), from 0.1 to 60; 0 for anything else, however long.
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

// A resolution in nanoseconds; false where that does not fit in 64 bits, as
// no clock's does.
bool nanoseconds(const timespec& resolution, std::int64_t& ns)
{
  std::int64_t whole = 0;
  return !__builtin_mul_overflow(static_cast<std::int64_t>(resolution.tv_sec), second_ns, &whole) &&
         !__builtin_add_overflow(whole, static_cast<std::int64_t>(resolution.tv_nsec), &ns);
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

int run_tick()
{
  timespec resolution{};
  check(clock_getres(CLOCK_MONOTONIC_COARSE, &resolution), "clock_getres");
  std::int64_t ns = 0;
  if (!nanoseconds(resolution, ns)) {
    (void)std::fprintf(stderr,
                       "profile-frequency: CLOCK_MONOTONIC_COARSE: no rate from a resolution of %lld s %ld ns\n",
                       static_cast<long long>(resolution.tv_sec), static_cast<long>(resolution.tv_nsec));
    return 1;
  }
  const long long hz = rate_of(ns);
  if (hz == 0) {
    (void)std::fprintf(stderr, "profile-frequency: CLOCK_MONOTONIC_COARSE: no rate from a resolution of %s s\n",
                       seconds_text(ns).c_str());
    return 1;
  }
  (void)std::printf("kernel tick: %lld Hz (CLOCK_MONOTONIC_COARSE resolution %s s)\n", hz, seconds_text(ns).c_str());
  return finish();
}

// Counted by the handler: the timer's SIGPROF, which Linux sends with
// si_code SI_KERNEL, a code it lets no other process give; and the others,
// from kill(2) (SI_USER), sigqueue(3) (SI_QUEUE) or tgkill(2) (SI_TKILL),
// which are no samples. Read with SIGPROF blocked, or as one word.
volatile std::sig_atomic_t taken = 0;   // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t others = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

extern "C" void count_signal(int /*signal*/, siginfo_t* info, void* /*context*/)
{
  if (info->si_code == SI_KERNEL) {
    taken = taken + 1;
  } else {
    others = others + 1;
  }
}

std::int64_t clock_ns(clockid_t clock)
{
  timespec now{};
  check(clock_gettime(clock, &now), "clock_gettime");
  return static_cast<std::int64_t>(now.tv_sec) * second_ns + now.tv_nsec;
}

// A moment of the measurement, on the process's CPU clock and on the
// monotonic clock.
struct instant {
  std::int64_t cpu;
  std::int64_t wall;
};

// Reads the CPU clock into *last, and the monotonic clock with it when the
// CPU clock has moved: while the timer is armed, Linux may move the CPU clock
// only at the tick, and both then stand for the moment of that tick.
void advance(instant& last)
{
  const std::int64_t cpu = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
  if (cpu != last.cpu) {
    last = {cpu, clock_ns(CLOCK_MONOTONIC)};
  }
}

// Below this share of a processor, in hundredths, the process waited for
// others for at least a tenth of the ticks it spanned.
constexpr long long shared_below = 90;

// The process exits once it has printed, so nothing it changes is put back.
int run_measure(std::int64_t duration)
{
  // 1 us, shorter than any tick: the timer then fires at every tick that
  // finds the process running.
  static const itimerval fast{{0, 1}, {0, 1}};
  struct sigaction action {};
  (void)sigemptyset(&action.sa_mask);
  // Ignored, SIGPROF is discarded: one left pending by whoever started the
  // command, and one from an ITIMER_PROF it inherited, until this one is set.
  action.sa_handler = SIG_IGN;
  check(sigaction(SIGPROF, &action, nullptr), "sigaction");
  check(setitimer(ITIMER_PROF, &fast, nullptr), "setitimer");
  const std::int64_t armed = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
  const std::int64_t deadline = armed + duration;
  action.sa_sigaction = count_signal;
  action.sa_flags = SA_SIGINFO;
  check(sigaction(SIGPROF, &action, nullptr), "sigaction");
  sigset_t prof{};
  (void)sigemptyset(&prof);
  (void)sigaddset(&prof, SIGPROF);
  check(sigprocmask(SIG_UNBLOCK, &prof, nullptr), "sigprocmask");

  // The span starts at the first SIGPROF: the first expiry of a CPU timer
  // comes a tick late, and the CPU clock may move only at the tick.
  long base = taken;
  instant last{clock_ns(CLOCK_PROCESS_CPUTIME_ID), 0};
  while (base == 0 && last.cpu < deadline) {
    base = taken;
    last.cpu = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
  }
  last.wall = clock_ns(CLOCK_MONOTONIC);
  const instant start = last;
  while (last.cpu < deadline) {
    advance(last);
  }
  // Blocked, SIGPROF is counted no more, and never delivered.
  check(sigprocmask(SIG_BLOCK, &prof, nullptr), "sigprocmask");
  const long total = taken;
  advance(last);
  const long count = total - base;
  const std::int64_t span = last.cpu - start.cpu;
  if (others != 0) {
    (void)std::fprintf(stderr,
                       "profile-frequency: warning: %ld SIGPROF not from the timer, not counted: the rate may be low\n",
                       static_cast<long>(others));
  }
  // A SIGPROF counted while the CPU clock stood still gives no span.
  if (base == 0 || count == 0 || span <= 0) {
    (void)std::fprintf(stderr, "profile-frequency: %ld SIGPROF in %s s of CPU time: no rate\n", total,
                       seconds_text(last.cpu - armed).c_str());
    return 1;
  }
  const long long hz = (count * 2 * second_ns + span) / (2 * span);
  // One busy thread has at most one processor; the two clocks, read a moment
  // apart, can make it seem more.
  const std::int64_t waited = last.wall - start.wall;
  const long long share = waited > span ? (span * 200 + waited) / (2 * waited) : 100;
  (void)std::printf("profiling sample rate: %lld Hz (%ld SIGPROF in %s s of CPU time, %lld.%02lld of a processor)\n",
                    hz, count, seconds_text(span).c_str(), share / 100, share % 100);
  if (share < shared_below) {
    (void)std::fprintf(stderr,
                       "profile-frequency: warning: %lld.%02lld of a processor: contention changes the rate a "
                       "profiler gets, and this figure is of this run only\n",
                       share / 100, share % 100);
  }
  return finish();
}

int run_default()
{
  // The routine sets errno only when setitimer fails: 0 with errno still 0
  // is the system's "no usable interval", anything else a refusal.
  errno = 0;
  const int hz = __profile_frequency();
  if (hz == 0 && errno != 0) {
    throw failure{"setitimer", errno};
  }
  if (hz == 0) {
    (void)std::puts("profiling frequency: 0 Hz (no usable interval)");
  } else {
    (void)std::printf("profiling frequency: %d Hz\n", hz);
  }
  return finish();
}

enum class action { default_run, help, version, tick, measure, refused, bad_seconds };

// What an option asks for; refused for no option of this command.
action option(std::string_view argument, std::int64_t& duration)
{
  constexpr std::string_view measure_option = "--measure=";
  if (argument == "--help") {
    return action::help;
  }
  if (argument == "--version") {
    return action::version;
  }
  if (argument == "--tick") {
    return action::tick;
  }
  if (argument == "--measure") {
    return action::measure;
  }
  if (argument.substr(0, measure_option.size()) == measure_option) {
    duration = seconds_of(argument.substr(measure_option.size()));
    return duration != 0 ? action::measure : action::bad_seconds;
  }
  return action::refused;
}

int run(int argc, char** argv)
{
  action asked = action::default_run;
  std::int64_t duration = second_ns;
  bool operands = false;  // past "--"
  // At most one option, then perhaps "--", and no operand.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];  // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    if (!operands && argument == "--") {
      operands = true;
      continue;
    }
    const action next = operands ? action::refused : option(argument, duration);
    if (next == action::refused) {
      return refuse("unknown argument", argument, "");
    }
    if (asked != action::default_run) {
      return refuse("extra option", argument, "at most one option is taken; ");
    }
    if (next == action::bad_seconds) {
      return refuse("invalid seconds in", argument, "a decimal number from 0.1 to 60, at most nine decimals; ");
    }
    asked = next;
  }

  switch (asked) {
    case action::help:
      (void)std::fputs(usage, stdout);
      return finish();
    case action::version:
      (void)std::printf("profile-frequency (prof-freq) %s\n", PROF_FREQ_VERSION);
      return finish();
    case action::tick:
      return run_tick();
    case action::measure:
      return run_measure(duration);
    default:
      return run_default();
  }
}

}  // namespace

int main(int argc, char** argv)
{
  // Written at the end, in one piece, standard output's error is seen where
  // it is reported: a terminal's line buffering would meet it at the newline,
  // and lose its errno.
  (void)std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  try {
    return run(argc, argv);
  } catch (const failure& failed) {
    (void)std::fprintf(stderr, "profile-frequency: %s: %s\n", failed.call, std::strerror(failed.error));
    return 1;
  }
}
