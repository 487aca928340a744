// profile-frequency: prints what __profile_frequency answers where it runs;
// with --tick, the kernel's tick, read from the coarse monotonic clock; with
// --measure, the rate at which ITIMER_PROF really samples a busy process. The
// call disarms this process's ITIMER_REAL; no other action makes it.
#include <prof-freq.h>
#include <sys/time.h>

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

// The unit calls the profiling hook on entry; this program profiles nothing,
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
    "command spins for SECONDS of CPU time (0.1 to 60, by default 1), and\n"
    "prints that rate: the samples a second of CPU time a profiler gets.\n";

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

// Seconds and milliseconds of a span, rounded to the nearest millisecond.
struct milliseconds {
  long long seconds;
  long long ms;
};

milliseconds to_ms(std::int64_t ns)
{
  const std::int64_t all = (ns + 500000) / 1000000;
  return {all / 1000, all % 1000};
}

// The span --measure takes, in nanoseconds: below 0.1 s a 100 Hz tick gives
// fewer than ten samples, and a minute of CPU time steadies any figure.
constexpr std::int64_t least_ns = second_ns / 10;
constexpr std::int64_t most_ns = 60 * second_ns;

// Reads a span of seconds, digits with an optional fraction of up to nine
// digits ("2", "0.5"), from 0.1 to 60; 0 for anything else.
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

// The rate, in hertz, of a clock that moves by *resolution, rounded to the
// nearest; 0 where that gives none.
long long rate_of(const timespec& resolution)
{
  if (resolution.tv_sec < 0 || resolution.tv_sec > 2) {
    return 0;
  }
  const std::int64_t ns = static_cast<std::int64_t>(resolution.tv_sec) * second_ns + resolution.tv_nsec;
  if (ns <= 0) {
    return 0;
  }
  return (2 * second_ns + ns) / (2 * ns);
}

int run_tick()
{
  timespec resolution{};
  check(clock_getres(CLOCK_MONOTONIC_COARSE, &resolution), "clock_getres");
  const long long hz = rate_of(resolution);
  const auto seconds = static_cast<long long>(resolution.tv_sec);
  if (hz == 0) {
    (void)std::fprintf(stderr, "profile-frequency: CLOCK_MONOTONIC_COARSE: no rate from a resolution of %lld.%09ld s\n",
                       seconds, static_cast<long>(resolution.tv_nsec));
    return 1;
  }
  (void)std::printf("kernel tick: %lld Hz (CLOCK_MONOTONIC_COARSE resolution %lld.%09ld s)\n", hz, seconds,
                    static_cast<long>(resolution.tv_nsec));
  return finish();
}

// Counted by the handler; read with SIGPROF blocked, or as one word.
volatile std::sig_atomic_t taken = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

extern "C" void count_signal(int /*signal*/) { taken = taken + 1; }

std::int64_t cpu_ns()
{
  timespec now{};
  check(clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now), "clock_gettime");
  return static_cast<std::int64_t>(now.tv_sec) * second_ns + now.tv_nsec;
}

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
  const std::int64_t armed = cpu_ns();
  const std::int64_t deadline = armed + duration;
  action.sa_handler = count_signal;
  check(sigaction(SIGPROF, &action, nullptr), "sigaction");
  sigset_t prof{};
  (void)sigemptyset(&prof);
  (void)sigaddset(&prof, SIGPROF);
  check(sigprocmask(SIG_UNBLOCK, &prof, nullptr), "sigprocmask");

  // The span starts at the first SIGPROF: the first expiry of a CPU timer
  // comes a tick late, and while it is armed Linux moves the process's CPU
  // clock at the tick.
  long base = taken;
  std::int64_t now = cpu_ns();
  while (base == 0 && now < deadline) {
    base = taken;
    now = cpu_ns();
  }
  const std::int64_t start = now;
  while (now < deadline) {
    now = cpu_ns();
  }
  // Blocked, SIGPROF is counted no more, and never delivered.
  check(sigprocmask(SIG_BLOCK, &prof, nullptr), "sigprocmask");
  const long total = taken;
  const std::int64_t end = cpu_ns();
  const long count = total - base;
  const std::int64_t span = end - start;
  if (base == 0 || count == 0 || span <= 0) {
    const milliseconds waited = to_ms(end - armed);
    (void)std::fprintf(stderr, "profile-frequency: %ld SIGPROF in %lld.%03lld s of CPU time: no rate\n", total,
                       waited.seconds, waited.ms);
    return 1;
  }
  const long long hz = (count * 2 * second_ns + span) / (2 * span);
  const milliseconds spent = to_ms(span);
  (void)std::printf("profiling sample rate: %lld Hz (%ld SIGPROF in %lld.%03lld s of CPU time)\n", hz, count,
                    spent.seconds, spent.ms);
  return finish();
}

int run_plain()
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

enum class action { plain, help, version, tick, measure, refused, bad_seconds };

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
  action asked = action::plain;
  std::int64_t duration = second_ns;
  bool operands = false;  // past "--"
  // At most one option, then perhaps "--", and no operand.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];  // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    action next = action::refused;
    if (!operands && argument == "--") {
      operands = true;
      continue;
    }
    if (!operands && asked == action::plain) {
      next = option(argument, duration);
    }
    if (next == action::bad_seconds) {
      return refuse("invalid seconds in", argument, "a decimal number from 0.1 to 60; ");
    }
    if (next == action::refused) {
      return refuse("unknown argument", argument, "");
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
      return run_plain();
  }
}

}  // namespace

int main(int argc, char** argv)
{
  try {
    return run(argc, argv);
  } catch (const failure& failed) {
    (void)std::fprintf(stderr, "profile-frequency: %s: %s\n", failed.call, std::strerror(failed.error));
    return 1;
  }
}
