// profile-frequency --measure (tools/measure.c) against a scripted system,
// handed to it in its table of operations in place of the timer, the signal
// and the CPU clock (no link-time stand-in, which would take GoogleTest's and
// the sanitizers' calls too): a CPU clock that moves a fixed step a read, and
// a tick that raises SIGPROF, delivered at once or left pending as the
// scripted mask says. Then against the real kernel.
#include "measure.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/time.h>

namespace {

enum class Op { kSetTimer, kSetAction, kSetMask, kCpuTime };

// The scripted system's whole state: what the measurement must put back, what was
// delivered to whom, and the calls made, one line each, repeated clock reads
// as one.
struct System {
  struct sigaction action {};
  sigset_t mask{};
  bool pending = false;
  std::array<itimerval, 3> timers{};  // ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF
  long long cpu_ns = 0;
  long long step_ns = 1000000;
  long long tick_ns = 4000000;
  long long prof_expires_ns = 0;    // when ITIMER_PROF next fires, as Linux keeps it
  bool coarse = false;              // the clock, while ITIMER_PROF is armed, read at the last tick, as on Linux
  void (*counting)(int) = nullptr;  // the first handler the measurement installs
  int to_counting = 0;
  int late = 0;  // pending ones taken by the counting handler
  bool killed = false;
  std::vector<std::pair<std::string, int>> calls;
  Op fail_op = Op::kSetTimer;
  int fail_at = 0;  // the call of fail_op that fails, from 1; 0 for none
  int fail_errno = EFAULT;
  std::array<int, 4> made{};
};

System sys;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): reached from the scripted operations

// A disposition of the test's own, to be found again afterwards.
void previous_handler(int /*signal*/) {}

// cppcheck-suppress constParameter ; a function pointer has nothing to make const
std::string handler_name(void (*handler)(int))
{
  if (handler == SIG_DFL) {
    return "SIG_DFL";
  }
  if (handler == SIG_IGN) {
    return "SIG_IGN";
  }
  if (handler == previous_handler) {
    return "previous";
  }
  return handler == sys.counting ? "counting" : "another";
}

std::string members(const sigset_t& set)
{
  std::string text;
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&set, s) == 1) {
      text += text.empty() ? "" : " ";
      text += s == SIGPROF ? "SIGPROF" : s == SIGUSR1 ? "SIGUSR1" : s == SIGUSR2 ? "SIGUSR2" : std::to_string(s);
    }
  }
  return "{" + text + "}";
}

long long microseconds_of(const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000LL + t.tv_usec; }

std::string microseconds_text(const timeval& t)
{
  std::string us = std::to_string(t.tv_usec);
  return std::to_string(t.tv_sec) + "." + std::string(6 - us.size(), '0') + us;
}

std::string timer_text(const itimerval& t)
{
  return microseconds_text(t.it_interval) + "/" + microseconds_text(t.it_value);
}

const std::array<const char*, 3> timer_names{"ITIMER_REAL", "ITIMER_VIRTUAL", "ITIMER_PROF"};

// All that the measurement must leave as it found it, as text.
std::string state(const System& s)
{
  std::string text = "SIGPROF " + handler_name(s.action.sa_handler) + " flags " + std::to_string(s.action.sa_flags) +
                     " mask " + members(s.action.sa_mask) + "; blocked " + members(s.mask) +
                     (s.pending ? "; SIGPROF pending" : "");
  for (std::size_t i = 0; i < s.timers.size(); ++i) {
    text += std::string("; ") + timer_names.at(i) + " " + timer_text(s.timers.at(i));
  }
  return text;
}

// Every call, one line each; the failing one marked.
std::string trace()
{
  std::string text;
  for (const auto& [line, times] : sys.calls) {
    text += line + (times > 1 ? " x" + std::to_string(times) : "") + "\n";
  }
  return text;
}

void note(const std::string& line)
{
  if (!sys.calls.empty() && sys.calls.back().first == line && line == "clock_gettime") {
    ++sys.calls.back().second;
  } else {
    sys.calls.emplace_back(line, 1);
  }
}

// A SIGPROF as the process takes it: the default disposition ends it.
void deliver()
{
  const auto handler = sys.action.sa_handler;
  if (handler == SIG_DFL) {
    sys.killed = true;
  } else if (handler != SIG_IGN) {
    if (handler == sys.counting) {
      ++sys.to_counting;
    }
    handler(SIGPROF);
  }
}

bool blocked() { return sigismember(&sys.mask, SIGPROF) == 1; }

void raise_prof()
{
  if (blocked()) {
    sys.pending = true;
  } else {
    deliver();
  }
}

// Notes the call; false when it is the one to fail. A call that succeeds
// clears errno, as POSIX lets it, so that the failure's errno shows only if
// the measurement keeps it.
bool enter(Op op, const std::string& line)
{
  const int n = ++sys.made.at(static_cast<std::size_t>(op));
  if (sys.fail_at == n && sys.fail_op == op) {
    note(line + " fails");
    errno = sys.fail_errno;
    return false;
  }
  note(line);
  errno = 0;
  return true;
}

int scripted_set_timer(int which, const itimerval* value, itimerval* old)
{
  const std::string name = which >= 0 && which < 3 ? timer_names.at(static_cast<std::size_t>(which)) : "?";
  if (!enter(Op::kSetTimer, "setitimer(" + name + ", " + timer_text(*value) + (old != nullptr ? ", &old)" : ")"))) {
    return -1;
  }
  if (which < 0 || which > 2) {
    errno = EINVAL;
    return -1;
  }
  itimerval& slot = sys.timers.at(static_cast<std::size_t>(which));
  if (old != nullptr) {
    *old = slot;
  }
  slot = *value;
  if (which == ITIMER_PROF) {  // Linux adds a tick to a CPU timer's first expiry
    sys.prof_expires_ns = sys.cpu_ns + microseconds_of(value->it_value) * 1000 + sys.tick_ns;
  }
  return 0;
}

int scripted_set_action(int signal, const struct sigaction* action, struct sigaction* old)
{
  if (sys.counting == nullptr && action != nullptr) {
    sys.counting = action->sa_handler;
  }
  const std::string what = action != nullptr ? handler_name(action->sa_handler) : "NULL";
  if (!enter(Op::kSetAction,
             "sigaction(" + std::to_string(signal) + ", " + what + (old != nullptr ? ", &old)" : ")"))) {
    return -1;
  }
  if (signal != SIGPROF) {
    errno = EINVAL;
    return -1;
  }
  if (old != nullptr) {
    *old = sys.action;
  }
  if (action != nullptr) {
    sys.action = *action;
  }
  return 0;
}

const char* how_name(int how)
{
  switch (how) {
    case SIG_BLOCK:
      return "SIG_BLOCK";
    case SIG_UNBLOCK:
      return "SIG_UNBLOCK";
    case SIG_SETMASK:
      return "SIG_SETMASK";
    default:
      return "?";
  }
}

int scripted_set_mask(int how, const sigset_t* set, sigset_t* old)
{
  const std::string what = set != nullptr ? members(*set) : "NULL";
  if (!enter(Op::kSetMask,
             std::string("sigprocmask(") + how_name(how) + ", " + what + (old != nullptr ? ", &old)" : ")"))) {
    return -1;
  }
  if (old != nullptr) {
    *old = sys.mask;
  }
  for (int s = 1; set != nullptr && s < NSIG; ++s) {
    const bool in = sigismember(set, s) == 1;
    if (how == SIG_SETMASK ? in : in && how == SIG_BLOCK) {
      sigaddset(&sys.mask, s);
    } else if (how == SIG_SETMASK || in) {
      sigdelset(&sys.mask, s);
    }
  }
  if (sys.pending && !blocked()) {
    sys.pending = false;
    note("  the pending SIGPROF, to " + handler_name(sys.action.sa_handler));
    sys.late += sys.action.sa_handler == sys.counting ? 1 : 0;
    deliver();
  }
  return 0;
}

bool profiling_armed()
{
  const itimerval& t = sys.timers[ITIMER_PROF];
  return microseconds_of(t.it_value) != 0 && microseconds_of(t.it_interval) != 0;
}

// Each tick the read passes: as Linux does, ITIMER_PROF fires when its
// expiry has come, and moves it on by one interval, so that an interval
// shorter than a tick fires once a tick.
int scripted_cpu_time(timespec* now)
{
  if (!enter(Op::kCpuTime, "clock_gettime")) {
    return -1;
  }
  const long long before = sys.cpu_ns;
  sys.cpu_ns += sys.step_ns;
  for (long long tick = before / sys.tick_ns + 1; tick <= sys.cpu_ns / sys.tick_ns; ++tick) {
    if (profiling_armed() && tick * sys.tick_ns >= sys.prof_expires_ns) {
      sys.prof_expires_ns += microseconds_of(sys.timers[ITIMER_PROF].it_interval) * 1000;
      raise_prof();
    }
  }
  const long long read = sys.coarse && profiling_armed() ? sys.cpu_ns / sys.tick_ns * sys.tick_ns : sys.cpu_ns;
  now->tv_sec = static_cast<time_t>(read / 1000000000LL);
  now->tv_nsec = static_cast<long>(read % 1000000000LL);
  return 0;
}

const measure_ops scripted{scripted_set_timer, scripted_set_action, scripted_set_mask, scripted_cpu_time};

timespec span(long long ns) { return {static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)}; }

long long nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

itimerval timer(long long interval_us, long long value_us)
{
  itimerval t{};
  t.it_interval.tv_sec = static_cast<time_t>(interval_us / 1000000);
  t.it_interval.tv_usec = static_cast<suseconds_t>(interval_us % 1000000);
  t.it_value.tv_sec = static_cast<time_t>(value_us / 1000000);
  t.it_value.tv_usec = static_cast<suseconds_t>(value_us % 1000000);
  return t;
}

std::string line_of(const measure_result& result)
{
  std::array<char, MEASURE_LINE_SIZE> line{};
  measure_line(line.data(), &result);
  return {line.data()};
}

class Measure : public ::testing::Test {
 protected:
  void SetUp() override
  {
    sys = System{};
    sigemptyset(&sys.mask);
    sigemptyset(&sys.action.sa_mask);
    sys.action.sa_handler = SIG_DFL;
    // Timers that must come through untouched.
    sys.timers[ITIMER_REAL] = timer(0, 3600000000LL);
    sys.timers[ITIMER_VIRTUAL] = timer(20000, 5000000);
  }

  static int run(long long duration_ns, measure_result& result, const char*& failed)
  {
    const timespec duration = span(duration_ns);
    return measure(&scripted, &duration, &result, &failed);
  }
};

}  // namespace

// The exact sequence of calls, checked once: the counting handler and
// SIGPROF unblocked, each saving what it replaces, before the 1 us timer;
// at the end, SIGPROF blocked, the span's end read, the timer off, the late
// signal taken by the counting handler, then the disposition, the timer and
// the mask put back. Every read is a tick here, so that the end's SIGPROF is
// left pending. No other timer is called.
TEST_F(Measure, ArmsCountsAndPutsBackInOrder)
{
  sys.step_ns = 4000000;
  sys.timers[ITIMER_PROF] = timer(0, 2000000);
  measure_result result{};
  const char* failed = nullptr;

  ASSERT_EQ(run(100000000, result, failed), 0);

  const std::string prof = std::to_string(SIGPROF);
  EXPECT_EQ(trace(), "sigaction(" + prof + ", counting, &old)\n" +
                         "sigprocmask(SIG_UNBLOCK, {SIGPROF}, &old)\n"
                         "setitimer(ITIMER_PROF, 0.000001/0.000001, &old)\n"
                         "clock_gettime x28\n"
                         "sigprocmask(SIG_BLOCK, {SIGPROF})\n"
                         "clock_gettime\n"
                         "setitimer(ITIMER_PROF, 0.000000/0.000000)\n"
                         "sigprocmask(SIG_UNBLOCK, {SIGPROF})\n"
                         "  the pending SIGPROF, to counting\n"
                         "sigaction(" +
                         prof +
                         ", SIG_DFL)\n"
                         "setitimer(ITIMER_PROF, 0.000000/2.000000)\n"
                         "sigprocmask(SIG_SETMASK, {})\n");
  EXPECT_FALSE(sys.killed);
}

// What the scripted clock and tick give, worked out by hand: the span
// starts at the first read after a SIGPROF has come and ends at the read
// after the one that reached the duration, once SIGPROF is blocked.
struct Counting {
  const char* name;
  long long step_ns;
  long long tick_ns;
  bool coarse;
  long long duration_ns;
  unsigned long count;
  long long cpu_ns;
  const char* line;
};

class Counts : public Measure, public ::testing::WithParamInterface<Counting> {};

TEST_P(Counts, EverySignalInTheSpanAndTheSpanItself)
{
  const Counting& row = GetParam();
  sys.step_ns = row.step_ns;
  sys.tick_ns = row.tick_ns;
  sys.coarse = row.coarse;
  measure_result result{};
  const char* failed = nullptr;

  ASSERT_EQ(run(row.duration_ns, result, failed), 0);

  EXPECT_EQ(result.count, row.count);
  EXPECT_EQ(nanoseconds(result.cpu), row.cpu_ns);
  EXPECT_EQ(line_of(result), row.line);
  EXPECT_FALSE(sys.killed);
  EXPECT_FALSE(sys.pending);
}

const Counting counting[] = {
    // Ticks at 4, 8, ... ms, the first SIGPROF at 8; the span runs from 9 to
    // 1010 ms and holds the ticks 12 to 1008.
    {"Step1msTick4ms", 1000000, 4000000, false, 1000000000, 250, 1001000000,
     "profiling sample rate: 250 Hz (250 SIGPROF in 1.001 s of CPU time)\n"},
    // As Linux reads its clock while the timer is armed: the span runs from
    // the tick at 8 ms to the one at 1008, whose 250 ticks each fired.
    {"ClockAtTheTick", 1000000, 4000000, true, 1000000000, 250, 1000000000,
     "profiling sample rate: 250 Hz (250 SIGPROF in 1.000 s of CPU time)\n"},
    // Every read a tick: 12 to 1016 ms, the ticks 16 to 1012 and the one at
    // 1016 left pending.
    {"EveryReadATick", 4000000, 4000000, false, 1000000000, 251, 1004000000,
     "profiling sample rate: 250 Hz (251 SIGPROF in 1.004 s of CPU time)\n"},
    {"Tick10ms", 1000000, 10000000, false, 500000000, 50, 501000000,
     "profiling sample rate: 100 Hz (50 SIGPROF in 0.501 s of CPU time)\n"},
    // Three ticks a read, each delivered: 6 to 111 ms, the ticks 4 to 108.
    {"ThreeTicksARead", 3000000, 1000000, false, 100000000, 105, 105000000,
     "profiling sample rate: 1000 Hz (105 SIGPROF in 0.105 s of CPU time)\n"},
    // No SIGPROF at all: the wait for the first ends after the duration, and
    // the span after another.
    {"NoTick", 1000000, 10000000000LL, false, 100000000, 0, 101000000,
     "profiling sample rate: 0 Hz (0 SIGPROF in 0.101 s of CPU time)\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, Counts, ::testing::ValuesIn(counting),
                         [](const ::testing::TestParamInfo<Counting>& param) { return std::string(param.param.name); });

// What the process had before, each put back, whatever a late SIGPROF would
// have met.
struct Found {
  const char* name;
  void (*handler)(int);
  int flags;
  bool prof_blocked;
  itimerval prof;
};

class PutsBack : public Measure, public ::testing::WithParamInterface<Found> {};

TEST_P(PutsBack, TheDispositionMaskAndTimerAsFound)
{
  const Found& row = GetParam();
  sys.step_ns = 4000000;  // the end's SIGPROF pending
  sys.action.sa_handler = row.handler;
  sys.action.sa_flags = row.flags;
  sigaddset(&sys.action.sa_mask, SIGUSR2);
  sigaddset(&sys.mask, SIGUSR1);
  if (row.prof_blocked) {
    sigaddset(&sys.mask, SIGPROF);
  }
  sys.timers[ITIMER_PROF] = row.prof;
  const std::string as_found = state(sys);
  measure_result result{};
  const char* failed = nullptr;

  ASSERT_EQ(run(100000000, result, failed), 0);

  EXPECT_EQ(state(sys), as_found);
  EXPECT_EQ(result.count, 26U);  // counted even where SIGPROF came blocked
  EXPECT_EQ(sys.late, 1);
  EXPECT_FALSE(sys.killed);
}

const Found found[] = {
    {"Default", SIG_DFL, 0, false, {}},
    {"DefaultBlocked", SIG_DFL, 0, true, {}},
    {"Ignored", SIG_IGN, 0, false, {}},
    {"HandlerWithFlags", previous_handler, SA_RESTART, false, {{0, 10000}, {2, 0}}},
    {"HandlerBlockedArmed", previous_handler, SA_RESTART | SA_NODEFER, true, {{0, 0}, {0, 500000}}},
};

INSTANTIATE_TEST_SUITE_P(Table, PutsBack, ::testing::ValuesIn(found),
                         [](const ::testing::TestParamInfo<Found>& param) { return std::string(param.param.name); });

// One operation failing: what is named, errno as it set it, and what is put
// back. Past a failed disarm or a failed unblock the counting handler stays,
// since a SIGPROF may still come.
enum class Left { kAsFound, kArmed, kOff };

struct Failure {
  const char* name;
  Op op;
  int at;
  const char* failed;
  bool handler_stays;
  Left timer;
};

class Fails : public Measure, public ::testing::WithParamInterface<Failure> {};

TEST_P(Fails, NamesTheOperationAndPutsBackWhatItCan)
{
  const Failure& row = GetParam();
  sys.step_ns = 4000000;
  sys.fail_op = row.op;
  sys.fail_at = row.at;
  sigaddset(&sys.mask, SIGUSR1);
  sys.timers[ITIMER_PROF] = timer(0, 2000000);
  System expected = sys;
  measure_result result{};
  const char* failed = "";

  EXPECT_EQ(run(100000000, result, failed), -1);
  const int error = errno;

  EXPECT_STREQ(failed, row.failed);
  EXPECT_EQ(error, EFAULT);
  expected.counting = sys.counting;
  if (row.handler_stays) {
    expected.action.sa_handler = sys.counting;
  }
  if (row.timer == Left::kArmed) {
    expected.timers[ITIMER_PROF] = timer(1, 1);
  } else if (row.timer == Left::kOff) {
    expected.timers[ITIMER_PROF] = itimerval{};
  }
  EXPECT_EQ(state(sys), state(expected));
  EXPECT_FALSE(sys.killed);
}

const Failure failures[] = {
    {"Install", Op::kSetAction, 1, "sigaction", false, Left::kAsFound},
    {"Unblock", Op::kSetMask, 1, "sigprocmask", false, Left::kAsFound},
    {"Arm", Op::kSetTimer, 1, "setitimer", false, Left::kAsFound},
    {"FirstRead", Op::kCpuTime, 1, "clock_gettime", false, Left::kAsFound},
    {"ReadWhileSpinning", Op::kCpuTime, 5, "clock_gettime", false, Left::kAsFound},
    {"Block", Op::kSetMask, 2, "sigprocmask", false, Left::kAsFound},
    {"EndRead", Op::kCpuTime, 29, "clock_gettime", false, Left::kAsFound},
    {"Disarm", Op::kSetTimer, 2, "setitimer", true, Left::kArmed},
    {"TakeTheLateSignal", Op::kSetMask, 3, "sigprocmask", true, Left::kAsFound},
    {"RestoreDisposition", Op::kSetAction, 2, "sigaction", true, Left::kAsFound},
    {"RestoreTimer", Op::kSetTimer, 3, "setitimer", false, Left::kOff},
    {"RestoreMask", Op::kSetMask, 4, "sigprocmask", false, Left::kAsFound},
};

INSTANTIATE_TEST_SUITE_P(Table, Fails, ::testing::ValuesIn(failures),
                         [](const ::testing::TestParamInfo<Failure>& param) { return std::string(param.param.name); });

// The rate: the count over the span, to the nearest, halves up.
struct Arithmetic {
  const char* name;
  unsigned long count;
  long long cpu_ns;
  unsigned long rate;
};

class Rate : public ::testing::TestWithParam<Arithmetic> {};

TEST_P(Rate, IsTheCountOverTheSpanRounded)
{
  const timespec cpu = span(GetParam().cpu_ns);
  EXPECT_EQ(measure_rate(GetParam().count, &cpu), GetParam().rate);
}

const Arithmetic rates[] = {
    {"Exact", 250, 1000000000, 250},
    {"AFewMore", 251, 1004000000, 250},
    {"RoundsDown", 2494, 10000000000LL, 249},
    {"HalfRoundsUp", 5, 2000000000, 3},
    {"JustBelowHalf", 2, 5000000000LL, 0},
    {"Hz1000", 105, 105000000, 1000},
    {"Hz100", 50, 501000000, 100},
    {"Long", 15001, 60004000000LL, 250},
    {"FractionOfASecond", 26, 104000000, 250},
    {"NoSignal", 0, 1000000000, 0},
    {"NoTime", 250, 0, 0},
    {"Tiny", 1, 1000, 1000000},
};

INSTANTIATE_TEST_SUITE_P(Table, Rate, ::testing::ValuesIn(rates),
                         [](const ::testing::TestParamInfo<Arithmetic>& param) {
                           return std::string(param.param.name);
                         });

// The line, to the byte: the span rounded to the millisecond.
struct Format {
  const char* name;
  unsigned long count;
  long long cpu_ns;
  const char* line;
};

class Line : public ::testing::TestWithParam<Format> {};

TEST_P(Line, IsWrittenExactly)
{
  measure_result result{};
  result.count = GetParam().count;
  result.cpu = span(GetParam().cpu_ns);
  EXPECT_EQ(line_of(result), GetParam().line);
}

const Format lines[] = {
    {"Typical", 251, 1004000000, "profiling sample rate: 250 Hz (251 SIGPROF in 1.004 s of CPU time)\n"},
    {"MillisecondsPadded", 26, 104000000, "profiling sample rate: 250 Hz (26 SIGPROF in 0.104 s of CPU time)\n"},
    {"RoundsDown", 250, 1000499999, "profiling sample rate: 250 Hz (250 SIGPROF in 1.000 s of CPU time)\n"},
    {"RoundsUp", 250, 1000500000, "profiling sample rate: 250 Hz (250 SIGPROF in 1.001 s of CPU time)\n"},
    {"CarriesIntoSeconds", 100, 999999999, "profiling sample rate: 100 Hz (100 SIGPROF in 1.000 s of CPU time)\n"},
    {"Zero", 0, 101000000, "profiling sample rate: 0 Hz (0 SIGPROF in 0.101 s of CPU time)\n"},
    {"Long", 600000, 60000000000LL, "profiling sample rate: 10000 Hz (600000 SIGPROF in 60.000 s of CPU time)\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, Line, ::testing::ValuesIn(lines),
                         [](const ::testing::TestParamInfo<Format>& param) { return std::string(param.param.name); });

TEST(LineSize, HoldsTheLongestLine)
{
  measure_result result{};
  result.count = static_cast<unsigned long>(-1);
  result.cpu = timespec{static_cast<time_t>(static_cast<unsigned long>(-1) >> 1), 999999999};
  const std::string line = line_of(result);
  EXPECT_LT(line.size(), static_cast<std::size_t>(MEASURE_LINE_SIZE));
  EXPECT_EQ(line.rfind(" s of CPU time)\n"), line.size() - 16);
}

// The seconds --measure takes: digits and an optional fraction, 0.1 to 60.
struct Seconds {
  const char* name;
  const char* text;
  int result;
  long long ns;
};

class ReadsSeconds : public ::testing::TestWithParam<Seconds> {};

TEST_P(ReadsSeconds, AcceptsADecimalNumberInRange)
{
  timespec duration{7, 7};
  EXPECT_EQ(measure_seconds(GetParam().text, &duration), GetParam().result);
  EXPECT_EQ(nanoseconds(duration), GetParam().result == 0 ? GetParam().ns : 7000000007LL);
}

const Seconds seconds[] = {
    {"One", "1", 0, 1000000000},
    {"Fraction", "0.5", 0, 500000000},
    {"Least", "0.1", 0, 100000000},
    {"LeastLonger", "0.100000000", 0, 100000000},
    {"Most", "60", 0, 60000000000LL},
    {"MostWithZeros", "60.000000000", 0, 60000000000LL},
    {"Nanoseconds", "1.000000001", 0, 1000000001},
    {"LeadingZeros", "007.25", 0, 7250000000LL},
    {"Empty", "", -1, 0},
    {"Zero", "0", -1, 0},
    {"BelowLeast", "0.099999999", -1, 0},
    {"AboveMost", "60.000000001", -1, 0},
    {"Sixty1", "61", -1, 0},
    {"Huge", "99999999999999999999999", -1, 0},
    {"TooFine", "1.0000000001", -1, 0},
    {"Exponent", "1e0", -1, 0},
    {"Negative", "-1", -1, 0},
    {"Plus", "+1", -1, 0},
    {"NoWhole", ".5", -1, 0},
    {"NoFraction", "1.", -1, 0},
    {"TwoPoints", "1.2.3", -1, 0},
    {"Space", " 1", -1, 0},
    {"Trailing", "1s", -1, 0},
    {"Hex", "0x10", -1, 0},
    {"Infinity", "inf", -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, ReadsSeconds, ::testing::ValuesIn(seconds),
                         [](const ::testing::TestParamInfo<Seconds>& param) { return std::string(param.param.name); });

// The real kernel, through the C library's own operations: a disposition,
// a mask and three armed timers of the test's own, far ahead so that none
// fires, come through a measurement of 0.1 s.
namespace {

volatile std::sig_atomic_t
    own_signals;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): set by the handler

void own_handler(int /*signal*/) { own_signals = own_signals + 1; }

int real_cpu_time(timespec* now) { return clock_gettime(CLOCK_PROCESS_CPUTIME_ID, now); }

const measure_ops system_ops{setitimer, sigaction, sigprocmask, real_cpu_time};

itimerval timer_now(int which)
{
  itimerval t{};
  EXPECT_EQ(getitimer(which, &t), 0);
  return t;
}

class Kernel : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_EQ(sigaction(SIGPROF, nullptr, &saved_action_), 0);
    ASSERT_EQ(sigprocmask(SIG_SETMASK, nullptr, &saved_mask_), 0);
  }

  void TearDown() override
  {
    const itimerval off{};
    for (const int which : {ITIMER_REAL, ITIMER_VIRTUAL, ITIMER_PROF}) {
      setitimer(which, &off, nullptr);
    }
    sigaction(SIGPROF, &saved_action_, nullptr);
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  }

  // The test's own: a handler with SA_RESTART, SIGUSR1 blocked, each timer
  // armed; then the measurement. Fails the test unless it succeeds.
  static bool measure_over_our_own(measure_result& result)
  {
    struct sigaction own {};
    own.sa_handler = own_handler;
    own.sa_flags = SA_RESTART;
    sigemptyset(&own.sa_mask);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    const itimerval real = timer(0, 3600000000LL);
    const itimerval virt = timer(250000, 100000000);
    const itimerval prof = timer(500000, 200000000);
    own_signals = 0;
    if (sigaction(SIGPROF, &own, nullptr) != 0 || sigprocmask(SIG_BLOCK, &usr1, nullptr) != 0 ||
        setitimer(ITIMER_REAL, &real, nullptr) != 0 || setitimer(ITIMER_VIRTUAL, &virt, nullptr) != 0 ||
        setitimer(ITIMER_PROF, &prof, nullptr) != 0) {
      ADD_FAILURE() << "setting up: " << std::strerror(errno);
      return false;
    }
    return measured(result);
  }

  static bool measured(measure_result& result)
  {
    const timespec duration = span(100000000);
    const char* failed = "";
    if (measure(&system_ops, &duration, &result, &failed) != 0) {
      ADD_FAILURE() << failed << ": " << std::strerror(errno);
      return false;
    }
    return true;
  }

 private:
  struct sigaction saved_action_ {};
  sigset_t saved_mask_{};
};

}  // namespace

TEST_F(Kernel, CountsTicksOverTheSpan)
{
  measure_result result{};
  ASSERT_TRUE(measure_over_our_own(result));

  // 0.1 s of CPU time with a tick of 10 to 10000 Hz; not one to the
  // test's own handler.
  EXPECT_GE(result.count, 1U);
  EXPECT_LE(result.count, 1000U);
  EXPECT_GE(nanoseconds(result.cpu), 100000000LL);
  EXPECT_EQ(own_signals, 0);
}

TEST_F(Kernel, PutsBackTheDispositionAndTheMask)
{
  measure_result result{};
  ASSERT_TRUE(measure_over_our_own(result));

  struct sigaction now {};
  sigset_t blocked;
  sigemptyset(&blocked);
  EXPECT_EQ(sigaction(SIGPROF, nullptr, &now), 0);
  EXPECT_EQ(sigprocmask(SIG_SETMASK, nullptr, &blocked), 0);
  EXPECT_TRUE(now.sa_handler == own_handler && (now.sa_flags & SA_RESTART) != 0);
  EXPECT_EQ(members(blocked), "{SIGUSR1}");
}

// ITIMER_PROF back as it was, less the little CPU time spent before the
// measurement took it, more the tick that Linux adds to a CPU timer's first
// expiry when it is set.
TEST_F(Kernel, PutsBackTheProfilingTimer)
{
  measure_result result{};
  ASSERT_TRUE(measure_over_our_own(result));

  const itimerval prof = timer_now(ITIMER_PROF);
  EXPECT_EQ(microseconds_of(prof.it_interval), 500000);
  EXPECT_GT(microseconds_of(prof.it_value), 199000000);
  EXPECT_LE(microseconds_of(prof.it_value), 200100000);
}

// ITIMER_VIRTUAL spent the measurement's user time and ITIMER_REAL its wall
// time, each with its interval kept.
TEST_F(Kernel, LeavesTheOtherTimersRunning)
{
  measure_result result{};
  ASSERT_TRUE(measure_over_our_own(result));

  const itimerval virt = timer_now(ITIMER_VIRTUAL);
  const itimerval real = timer_now(ITIMER_REAL);
  EXPECT_EQ(microseconds_of(virt.it_interval), 250000);
  EXPECT_TRUE(microseconds_of(virt.it_value) > 90000000 && microseconds_of(virt.it_value) <= 100010000);
  EXPECT_EQ(microseconds_of(real.it_interval), 0);
  EXPECT_TRUE(microseconds_of(real.it_value) > 3590000000LL && microseconds_of(real.it_value) < 3600000000LL);
}

// Under the default disposition a late SIGPROF would end this test program;
// each run's timer is off and its last signal taken before that disposition
// is back.
TEST_F(Kernel, ALateSignalNeverMeetsTheDefaultDisposition)
{
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ASSERT_EQ(sigaction(SIGPROF, &fallback, nullptr), 0);
  int counted = 0;
  for (int i = 0; i < 5; ++i) {
    measure_result result{};
    counted += measured(result) && result.count > 0 ? 1 : 0;
  }

  EXPECT_EQ(counted, 5);
  EXPECT_EQ(microseconds_of(timer_now(ITIMER_PROF).it_value), 0);
  sigset_t pending;
  sigemptyset(&pending);
  EXPECT_EQ(sigpending(&pending), 0);
  EXPECT_EQ(members(pending), "{}");
}
