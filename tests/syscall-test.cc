// __profile_frequency through the real C library and the real system call.
// syscall-probe, a C program linking the unit, runs under strace, which
// changes what the kernel answers (it writes a record into the read-back's
// buffer as the call returns, or fails a call) and prints every timer system
// call as the kernel sees it. Unlike the link-time stand-in, this keeps the C
// library's setitimer wrapper in the path; on 32-bit x86 that wrapper hands
// the kernel buffers of its own and converts them to and from the caller's
// record.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "answers.h"

namespace {

#if defined(__i386__)
// The kernel's record on 32-bit x86 is four 32-bit fields; the poked bytes are
// this build's own struct itimerval, so the two must agree.
static_assert(sizeof(itimerval) == 16, "32-bit x86 itimerval must be the kernel's four 32-bit fields");
#endif

// The programs that link the unit: the C library's default time_t and, on
// 32-bit x86, a consumer built with the 64-bit time_t.
struct Probe {
  const char* name;
  const char* path;
};

std::vector<Probe> probes()
{
  std::vector<Probe> all = {{"Probe", PROF_FREQ_PROBE}};
#if defined(PROF_FREQ_PROBE_TIME64)
  all.push_back({"Time64Probe", PROF_FREQ_PROBE_TIME64});
#endif
  return all;
}

bool under_ci()
{
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0' && std::strcmp(ci, "false") != 0 && std::strcmp(ci, "0") != 0;
}

std::string read_file(const std::string& path)
{
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string temp_path(const char* what)
{
  std::string path = ::testing::TempDir() + "prof-freq-" + what + "-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    return {};
  }
  close(fd);
  return path;
}

// What one traced run left: its wait status, what the probe printed, and the
// timer system calls as strace printed them.
struct Trace {
  int status = -1;
  std::vector<int> rates;
  std::vector<int> errors;
  long hooks = -1;
  std::vector<std::string> timer_calls;
};

const char* const kTimerCalls = "trace=setitimer,getitimer,alarm";

Trace traced(const Probe& probe, const std::vector<std::string>& strace_options,
             const std::vector<std::string>& probe_args = {})
{
  const std::string out_path = temp_path("out");
  const std::string trace_path = temp_path("trace");
  std::vector<std::string> args = {PROF_FREQ_STRACE, "-qq", "-o", trace_path, "-e", kTimerCalls, "-e", "signal=none"};
  args.insert(args.end(), strace_options.begin(), strace_options.end());
  args.emplace_back(probe.path);
  args.insert(args.end(), probe_args.begin(), probe_args.end());
  std::vector<char*> argv(args.size() + 1, nullptr);
  std::transform(args.begin(), args.end(), argv.begin(), [](std::string& a) { return a.data(); });

  Trace run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_TRUNC, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    while (waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);

  std::istringstream out(read_file(out_path));
  std::string line;
  while (std::getline(out, line)) {
    int rate = 0;
    int error = 0;
    long hooks = 0;
    if (std::sscanf(line.c_str(), "rate %d errno %d", &rate, &error) == 2) {  // NOLINT(cert-err34-c): fixed format
      run.rates.push_back(rate);
      run.errors.push_back(error);
    } else if (std::sscanf(line.c_str(), "hooks %ld", &hooks) == 1) {  // NOLINT(cert-err34-c): fixed format
      run.hooks = hooks;
    }
  }
  std::istringstream trace(read_file(trace_path));
  while (std::getline(trace, line)) {
    if (line.rfind("setitimer(", 0) == 0 || line.rfind("getitimer(", 0) == 0 || line.rfind("alarm(", 0) == 0) {
      run.timer_calls.push_back(line);
    }
  }
  (void)std::remove(out_path.c_str());
  (void)std::remove(trace_path.c_str());
  return run;
}

bool exited_cleanly(const Trace& run) { return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0; }

// An strace option that acts on the when-th setitimer call (strace's own
// counting: "2+2" is every second call from the second).
std::string inject(const char* when, const std::string& action)
{
  return std::string("inject=setitimer:when=") + when + ":" + action;
}

// Why strace cannot serve here, or empty when it can.
std::string tracer_problem()
{
  static const std::string problem = [] {
    // LeakSanitizer refuses to run in a traced process.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);

    if (std::strlen(PROF_FREQ_STRACE) == 0 || access(PROF_FREQ_STRACE, X_OK) != 0) {
      return std::string("strace not found: install it (Debian: apt-get install strace)");
    }
    // The probe with no call of the routine, so that a unit that crashes
    // fails the tests instead of skipping them.
    const Trace run = traced(probes().front(), {"-e", inject("99", "poke_exit=@arg3=00")}, {"0"});
    if (!exited_cleanly(run) || run.hooks != 0) {
      return std::string(
          "strace cannot trace the probe here: allow ptrace (a container needs CAP_SYS_PTRACE, "
          "and kernel.yama.ptrace_scope must be below 3), with an strace that can poke_exit");
    }
    return std::string();
  }();
  return problem;
}

// The bytes of a record, as strace's poke takes them.
std::string hex(const itimerval& record)
{
  std::array<unsigned char, sizeof record> bytes{};
  std::memcpy(bytes.data(), &record, sizeof record);
  std::string text;
  for (const unsigned char b : bytes) {
    const std::array<char, 17> digits = {"0123456789abcdef"};
    text += digits.at(b >> 4U);
    text += digits.at(b & 15U);
  }
  return text;
}

std::string poke_read_back(const itimerval& record, const char* when = "2")
{
  return inject(when, "poke_exit=@arg3=" + hex(record));
}

const std::regex kInstall(
    R"(^setitimer\(ITIMER_REAL, \{it_interval=\{tv_sec=0, tv_usec=1\}, it_value=\{tv_sec=0, tv_usec=0\}\}, NULL\) = )");
const std::regex kReadBack(
    R"(^setitimer\(ITIMER_REAL, \{it_interval=\{tv_sec=0, tv_usec=0\}, it_value=\{tv_sec=0, tv_usec=0\}\}, )"
    R"((0x[0-9a-f]+|\{it_interval=.*\})\) = )");

// The calls at i and i + 1 are one probe: the request installed, then read back.
void expect_install_then_read_back(const Trace& run, std::size_t i)
{
  EXPECT_TRUE(std::regex_search(run.timer_calls.at(i), kInstall)) << run.timer_calls.at(i);
  EXPECT_TRUE(std::regex_search(run.timer_calls.at(i + 1), kReadBack)) << run.timer_calls.at(i + 1);
}

class Syscall : public ::testing::Test {
 protected:
  void SetUp() override
  {
    const std::string problem = tracer_problem();
    if (!problem.empty()) {
      if (under_ci()) {
        FAIL() << problem << " (under CI the syscall tests must run)";
      }
      GTEST_SKIP() << problem;
    }
  }
};

template <typename Case>
class SyscallWith : public Syscall, public ::testing::WithParamInterface<std::tuple<Probe, Case>> {
};

template <typename Case>
std::string case_name(const ::testing::TestParamInfo<std::tuple<Probe, Case>>& info)
{
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

using SyscallAnswer = SyscallWith<KernelAnswer>;

TEST_P(SyscallAnswer, GivesTheRateOfTheIntervalReadBack)
{
  const auto& [probe, row] = GetParam();

  const Trace run = traced(probe, {"-e", poke_read_back(answer_record(row))});

  ASSERT_TRUE(exited_cleanly(run)) << "status " << run.status;
  EXPECT_EQ(run.rates, std::vector<int>{row.hz});
  EXPECT_EQ(run.errors, std::vector<int>{0});
  EXPECT_EQ(run.hooks, 1);
  ASSERT_EQ(run.timer_calls.size(), 2U);
  expect_install_then_read_back(run, 0);
  EXPECT_NE(run.timer_calls[1].find("INJECTED"), std::string::npos) << run.timer_calls[1];
}

INSTANTIATE_TEST_SUITE_P(Intervals, SyscallAnswer,
                         ::testing::Combine(::testing::ValuesIn(probes()), ::testing::ValuesIn(kernel_answers())),
                         case_name<KernelAnswer>);

// A timer system call made to fail: which one (1, the install; 2, the
// read-back), with which errno, and how many the routine must then make (no
// read-back after a failed install).
struct Failure {
  const char* name;
  const char* when;
  const char* errno_name;
  int error;
  std::size_t calls;
};

const std::vector<Failure> kFailures = {
    {"InstallEINVAL", "1", "EINVAL", EINVAL, 1},
    {"InstallEFAULT", "1", "EFAULT", EFAULT, 1},
    {"ReadBackEFAULT", "2", "EFAULT", EFAULT, 2},
    {"ReadBackEINVAL", "2", "EINVAL", EINVAL, 2},
};

using SyscallFails = SyscallWith<Failure>;

TEST_P(SyscallFails, GivesZeroAndLeavesErrnoAsTheKernelSetIt)
{
  const auto& [probe, failure] = GetParam();

  const Trace run = traced(probe, {"-e", inject(failure.when, std::string("error=") + failure.errno_name)});

  ASSERT_TRUE(exited_cleanly(run)) << "status " << run.status;
  EXPECT_EQ(run.rates, std::vector<int>{0});
  EXPECT_EQ(run.errors, std::vector<int>{failure.error});
  EXPECT_EQ(run.hooks, 1);
  ASSERT_EQ(run.timer_calls.size(), failure.calls);
  EXPECT_TRUE(std::regex_search(run.timer_calls.front(), kInstall)) << run.timer_calls.front();
  EXPECT_TRUE(failure.calls == 1 || std::regex_search(run.timer_calls.back(), kReadBack)) << run.timer_calls.back();
}

INSTANTIATE_TEST_SUITE_P(Errors, SyscallFails,
                         ::testing::Combine(::testing::ValuesIn(probes()), ::testing::ValuesIn(kFailures)),
                         case_name<Failure>);

class SyscallTrace : public Syscall, public ::testing::WithParamInterface<Probe> {};

// Untouched, Linux answers 0 (it reports no interval for a disarmed timer);
// what matters here is the exact pair of system calls.
TEST_P(SyscallTrace, PlainCallMakesExactlyTheTwoTimerCalls)
{
  const Trace run = traced(GetParam(), {});

  ASSERT_TRUE(exited_cleanly(run)) << "status " << run.status;
  EXPECT_EQ(run.rates, std::vector<int>{0});
  EXPECT_EQ(run.errors, std::vector<int>{0});
  EXPECT_EQ(run.hooks, 1);
  ASSERT_EQ(run.timer_calls.size(), 2U) << "no getitimer, no alarm, nothing but the two setitimer calls";
  expect_install_then_read_back(run, 0);
}

// Each call installs the probe request itself, never what the call before
// read back, which here is a 4 ms interval every time.
TEST_P(SyscallTrace, EveryCallInstallsTheProbeRequest)
{
  itimerval tick{};
  tick.it_interval.tv_usec = 4000;

  const Trace run = traced(GetParam(), {"-e", poke_read_back(tick, "2+2")}, {"3"});

  ASSERT_TRUE(exited_cleanly(run)) << "status " << run.status;
  EXPECT_EQ(run.rates, std::vector<int>({250, 250, 250}));
  EXPECT_EQ(run.hooks, 3);
  ASSERT_EQ(run.timer_calls.size(), 6U);
  for (std::size_t i = 0; i < run.timer_calls.size(); i += 2) {
    expect_install_then_read_back(run, i);
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, SyscallTrace, ::testing::ValuesIn(probes()),
                         [](const ::testing::TestParamInfo<Probe>& p) { return std::string(p.param.name); });

}  // namespace
