// The scripted calls that a copy of the command, the scripted copy, is
// linked with, in the C library's place: it defines setitimer, clock_getres, clock_gettime, sigaction and
// sigprocmask, so that the link takes these for the routine's calls and the
// command's own. The environment variable PROF_FREQ_SCRIPT scripts it, in
// words separated by spaces:
//   fail=CALL[#N]      the Nth call of CALL fails, or every one without #N:
//                      clock_getres with EINVAL, as for a missing clock, the
//                      others with EPERM; clock_gettime is that of the CPU
//                      clock, monotonic that of CLOCK_MONOTONIC;
//   resolution=S.N     what clock_getres gives CLOCK_MONOTONIC_COARSE: S its
//                      tv_sec and N its tv_nsec, each a number (0.4000000 is
//                      4 ms, 0.-5 is -5 ns);
//   tick=NS            the tick of ITIMER_PROF, in CPU nanoseconds (4000000);
//                      0 for a timer that never fires;
//   step=NS            how far the CPU clock moves a read (1000000); 0 for the
//                      kernel's own CPU and monotonic clocks, with a timer
//                      that never fires;
//   clock=NS           what the CPU clock moves by while ITIMER_PROF is armed
//                      (the tick);
//   wall=NS            how far the monotonic clock moves a read of the CPU
//                      clock (the step): twice the step is half a processor;
//   foreign=HOW        at each read of the CPU clock, a SIGPROF that is not
//                      the timer's, sent to the process by kill, sigqueue or
//                      tgkill;
//   pending            SIGPROF blocked and pending when the command starts.
// Every setitimer call is counted and may be failed, and none reaches the C
// library: ITIMER_REAL's answer the routine's read-back with a 4 ms
// interval, ITIMER_PROF's arm this file's timer (given a tick and a step),
// any other is refused with EINVAL. sigaction and sigprocmask calls about
// SIGPROF are counted and may be failed; those that succeed, and those about
// other signals, reach the C library. clock_getres of CLOCK_MONOTONIC_COARSE
// and clock_gettime of the CPU clock are counted and may be failed, and with
// a step so is clock_gettime of CLOCK_MONOTONIC: this file answers the coarse
// clock's resolution, and with a step the CPU and monotonic clocks; other
// clocks, and the CPU clock without a step, reach the C library. Armed,
// ITIMER_PROF raises SIGPROF at the first tick at or after each expiry, the
// first a tick late as Linux makes it, with si_code SI_KERNEL as Linux's
// has; the CPU clock reads the last multiple of clock=NS, as Linux may move
// it only at the tick while the timer is armed: --measure's line is known to
// the byte. With PROF_FREQ_SCRIPT_LOG naming a file, each setitimer call
// is appended to it as "<timer> <interval> <value>".
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace {

constexpr std::int64_t second_ns = 1000000000;

enum call { set_timer, get_resolution, cpu_time, wall_time, set_action, set_mask, calls };
constexpr std::array<std::string_view, calls> call_names{"setitimer", "clock_getres", "clock_gettime",
                                                         "monotonic", "sigaction",    "sigprocmask"};

struct script {
  int fail = calls;  // none
  long fail_at = 0;  // every call
  timespec resolution{0, 4000000};
  std::int64_t tick_ns = 4000000;
  std::int64_t step_ns = 1000000;
  std::int64_t clock_ns = 0;  // the tick
  std::int64_t wall_ns = -1;  // the step
  std::string foreign;        // none
  bool pending = false;
};

// A setting's number; a script that is not understood stops the program.
std::int64_t number(const std::string& text)
{
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || errno != 0 || *end != '\0') {
    (void)std::fprintf(stderr, "scripted: '%s' is no number\n", text.c_str());
    std::abort();
  }
  return n;
}

// "CALL" or "CALL#N".
void read_failure(script& s, const std::string& value)
{
  const std::size_t hash = value.find('#');
  s.fail = calls;
  for (int c = 0; c < calls; ++c) {
    if (call_names.at(static_cast<std::size_t>(c)) == value.substr(0, hash)) {
      s.fail = c;
    }
  }
  s.fail_at = hash == std::string::npos ? 0 : static_cast<long>(number(value.substr(hash + 1)));
  if (s.fail == calls) {
    (void)std::fprintf(stderr, "scripted: no call '%s'\n", value.c_str());
    std::abort();
  }
}

script read_script()
{
  script s;
  const char* text = std::getenv("PROF_FREQ_SCRIPT");
  std::string_view words = text != nullptr ? text : "";
  while (!words.empty()) {
    const std::size_t space = words.find(' ');
    const std::string word(words.substr(0, space));
    words = space == std::string_view::npos ? "" : words.substr(space + 1);
    const std::size_t equals = word.find('=');
    const std::string key = word.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
    if (key == "fail") {
      read_failure(s, value);
    } else if (key == "resolution") {
      const std::size_t point = value.find('.');
      s.resolution.tv_sec = static_cast<time_t>(number(value.substr(0, point)));
      s.resolution.tv_nsec = point == std::string::npos ? 0 : static_cast<long>(number(value.substr(point + 1)));
    } else if (key == "tick") {
      s.tick_ns = number(value);
    } else if (key == "step") {
      s.step_ns = number(value);
    } else if (key == "clock") {
      s.clock_ns = number(value);
    } else if (key == "wall") {
      s.wall_ns = number(value);
    } else if (key == "foreign" && (value == "kill" || value == "sigqueue" || value == "tgkill")) {
      s.foreign = value;
    } else if (key == "pending") {
      s.pending = true;
    } else {
      (void)std::fprintf(stderr, "scripted: unknown setting '%s'\n", word.c_str());
      std::abort();
    }
  }
  if (s.clock_ns <= 0) {
    s.clock_ns = s.tick_ns;
  }
  if (s.wall_ns < 0) {
    s.wall_ns = s.step_ns;
  }
  return s;
}

const script& the_script()
{
  static const script s = read_script();
  return s;
}

// The scripted calls' state: calls made, ITIMER_PROF and the two clocks.
struct state {
  std::array<long, calls> made{};
  itimerval prof{};
  std::int64_t cpu_ns = 0;
  std::int64_t wall_ns = 0;
  std::int64_t expiry_ns = -1;  // when ITIMER_PROF next expires, or -1 while disarmed
};
state now;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): what the scripted calls answer

// Counts the call; false, with errno set, when it is the one to fail.
bool allowed(call c)
{
  const long n = ++now.made.at(c);
  const script& s = the_script();
  if (s.fail == c && (s.fail_at == 0 || s.fail_at == n)) {
    errno = c == get_resolution ? EINVAL : EPERM;
    return false;
  }
  return true;
}

template <typename F>
F* next(const char* name)
{
  return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

const char* timer_name(int which)
{
  switch (which) {
    case ITIMER_REAL:
      return "ITIMER_REAL";
    case ITIMER_VIRTUAL:
      return "ITIMER_VIRTUAL";
    case ITIMER_PROF:
      return "ITIMER_PROF";
    default:
      return "unknown";
  }
}

void log_call(int which, const itimerval* value)
{
  const char* path = std::getenv("PROF_FREQ_SCRIPT_LOG");
  if (path == nullptr) {
    return;
  }
  std::FILE* log = std::fopen(path, "a");
  if (log == nullptr) {
    return;
  }
  (void)std::fprintf(log, "%s %ld.%06ld %ld.%06ld\n", timer_name(which), static_cast<long>(value->it_interval.tv_sec),
                     static_cast<long>(value->it_interval.tv_usec), static_cast<long>(value->it_value.tv_sec),
                     static_cast<long>(value->it_value.tv_usec));
  (void)std::fclose(log);
}

std::int64_t microseconds_of(const timeval& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_usec; }

bool modelled() { return the_script().tick_ns > 0 && the_script().step_ns > 0; }

// The timer's SIGPROF, with the code that Linux gives it; a process may
// queue itself a signal with any code.
void raise_timer_signal()
{
  siginfo_t info{};
  info.si_signo = SIGPROF;
  info.si_code = SI_KERNEL;
  (void)syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), SIGPROF, &info);
}

void send_foreign_signal()
{
  const std::string& how = the_script().foreign;
  if (how == "kill") {
    (void)kill(getpid(), SIGPROF);
  } else if (how == "sigqueue") {
    (void)sigqueue(getpid(), SIGPROF, sigval{});
  } else if (how == "tgkill") {
    (void)tgkill(getpid(), gettid(), SIGPROF);
  }
}

// Blocked and pending, as a parent can leave SIGPROF across exec.
__attribute__((constructor)) void leave_pending()
{
  if (the_script().pending) {
    sigset_t prof{};
    (void)sigemptyset(&prof);
    (void)sigaddset(&prof, SIGPROF);
    (void)next<int(int, const sigset_t*, sigset_t*)>("sigprocmask")(SIG_BLOCK, &prof, nullptr);
    (void)std::raise(SIGPROF);
  }
}

}  // namespace

extern "C" int setitimer(int which, const itimerval* value, itimerval* old) noexcept
{
  log_call(which, value);
  if (!allowed(set_timer)) {
    return -1;
  }
  if (which == ITIMER_REAL) {
    if (old != nullptr) {
      *old = itimerval{{0, 4000}, {0, 0}};
    }
    return 0;
  }
  if (which != ITIMER_PROF) {
    errno = EINVAL;  // the command touches no other timer
    return -1;
  }
  if (old != nullptr) {
    *old = now.prof;
  }
  now.prof = *value;
  now.expiry_ns = -1;
  if (modelled() && (value->it_value.tv_sec != 0 || value->it_value.tv_usec != 0)) {
    now.expiry_ns = now.cpu_ns + microseconds_of(value->it_value) * 1000 + the_script().tick_ns;
  }
  return 0;
}

extern "C" int clock_getres(clockid_t clock, timespec* resolution) noexcept
{
  if (clock != CLOCK_MONOTONIC_COARSE) {
    return next<int(clockid_t, timespec*)>("clock_getres")(clock, resolution);
  }
  if (!allowed(get_resolution)) {
    return -1;
  }
  *resolution = the_script().resolution;
  return 0;
}

extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept
{
  const auto system_clock = next<int(clockid_t, timespec*)>("clock_gettime");
  if (clock == CLOCK_MONOTONIC && the_script().step_ns != 0) {
    if (!allowed(wall_time)) {
      return -1;
    }
    time->tv_sec = static_cast<time_t>(now.wall_ns / second_ns);
    time->tv_nsec = static_cast<long>(now.wall_ns % second_ns);
    return 0;
  }
  if (clock != CLOCK_PROCESS_CPUTIME_ID) {
    return system_clock(clock, time);
  }
  if (!allowed(cpu_time)) {
    return -1;
  }
  send_foreign_signal();
  if (the_script().step_ns == 0) {
    return system_clock(clock, time);
  }
  now.cpu_ns += the_script().step_ns;
  now.wall_ns += the_script().wall_ns;
  std::int64_t shown = now.cpu_ns;
  if (now.expiry_ns >= 0) {
    // The timer fires at the first tick at or after its expiry, and moves on
    // by its interval past that tick.
    const std::int64_t tick = the_script().tick_ns;
    const std::int64_t interval_ns = microseconds_of(now.prof.it_interval) * 1000;
    shown = now.cpu_ns / the_script().clock_ns * the_script().clock_ns;
    for (std::int64_t at = (now.expiry_ns + tick - 1) / tick * tick; now.expiry_ns >= 0 && at <= now.cpu_ns;
         at = (now.expiry_ns + tick - 1) / tick * tick) {
      raise_timer_signal();
      now.expiry_ns = interval_ns == 0 ? -1 : now.expiry_ns + ((at - now.expiry_ns) / interval_ns + 1) * interval_ns;
    }
  }
  time->tv_sec = static_cast<time_t>(shown / second_ns);
  time->tv_nsec = static_cast<long>(shown % second_ns);
  return 0;
}

extern "C" int sigaction(int signal, const struct sigaction* action, struct sigaction* old) noexcept
{
  if (signal == SIGPROF && !allowed(set_action)) {
    return -1;
  }
  return next<int(int, const struct sigaction*, struct sigaction*)>("sigaction")(signal, action, old);
}

extern "C" int sigprocmask(int how, const sigset_t* set, sigset_t* old) noexcept
{
  if (set != nullptr && sigismember(set, SIGPROF) == 1 && !allowed(set_mask)) {
    return -1;
  }
  return next<int(int, const sigset_t*, sigset_t*)>("sigprocmask")(how, set, old);
}
