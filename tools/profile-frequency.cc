// profile-frequency: prints what __profile_frequency answers where it runs;
// with --tick, the kernel's tick, read from the coarse monotonic clock; with
// --measure, the rate at which ITIMER_PROF really samples a busy process, and
// the share of a processor the process had meanwhile. The call disarms this
// process's ITIMER_REAL; no other action makes it.
// report.cc works out what --tick and --measure print from what they read.
#include <prof-freq.h>
#include <sys/time.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "report.h"

#ifndef PROF_FREQ_VERSION
#error "PROF_FREQ_VERSION must be defined by the build"
#endif

// The routine calls the profiling hook on entry; this program profiles nothing,
// and its hook stays out of any -pg instrumentation, which would make it call
// itself.
extern "C" void mcount() __attribute__((no_instrument_function));
extern "C" void mcount() {}

namespace {

using profile_frequency::instant;
using profile_frequency::second_ns;
using profile_frequency::seconds_of;
using profile_frequency::show;

constexpr const char* usage =
    "usage: profile-frequency [--help | --version | --tick | --measure[=SECONDS]] [--]\n"
    "Prints the profiling frequency, in hertz: the rate of the clock behind\n"
    "this process's interval timers, as __profile_frequency(3) finds it.\n"
    "0 Hz means the system gave back no usable interval: treat the rate as\n"
    "unknown.\n"
    "--tick prints instead the kernel's tick, the resolution of its coarse\n"
    "monotonic clock as a rate, at no cost in CPU time.\n"
    "--measure instead counts the SIGPROF that ITIMER_PROF delivers while the\n"
    "command spins for SECONDS of CPU time (0.1 to 60, at most nine decimals,\n"
    "by default 1), and prints that rate, the samples a second of CPU time a\n"
    "profiler gets, and the share of a processor the command had meanwhile.\n"
    "At most one option is taken.\n";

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

// Prints what a run found: its line, then its messages; a run that
// failed exits with its status, the others once standard output is written.
int print(const profile_frequency::report& found)
{
  (void)std::fputs(found.out.c_str(), stdout);
  (void)std::fputs(found.err.c_str(), stderr);
  return found.status != 0 ? found.status : finish();
}

int run_tick()
{
  timespec resolution{};
  check(clock_getres(CLOCK_MONOTONIC_COARSE, &resolution), "clock_getres");
  return print(profile_frequency::tick_report(resolution.tv_sec, resolution.tv_nsec));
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
  return print(profile_frequency::measure_report({base, total, others, armed, start, last}));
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
