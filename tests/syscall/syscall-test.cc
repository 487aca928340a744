// __profile_frequency through the real C library and the real system call:
// the caller (caller.c), which links the archive, runs under strace, which
// prints every timer system call as the kernel sees it and can change what
// the kernel answers (write a record into the read-back's buffer as the call
// returns, or fail a call). Unlike the link-time stand-in, this keeps the C
// library's setitimer wrapper in the path; on 32-bit x86 that wrapper hands
// the kernel buffers of its own and converts them to and from the caller's
// record. The stand-in checks every row of the table; here a few rows go
// through the wrapper, with one failure and the exact calls.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "answers.h"
#include "request.h"

namespace {

#if defined(__i386__)
// The kernel's record on 32-bit x86 is four 32-bit fields; the poked bytes are
// this build's own struct itimerval, so the two must agree.
static_assert(sizeof(itimerval) == 16, "32-bit x86 itimerval must be the kernel's four 32-bit fields");
#endif

std::string read_file(const std::string& path)
{
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What one traced run of the caller left: its wait status, what it printed,
// and the timer system calls (setitimer, getitimer, alarm) as strace printed
// them.
struct Trace {
  int status = -1;
  std::string output;
  std::vector<std::string> timer_calls;

  [[nodiscard]] bool exited_cleanly() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

Trace traced(const std::vector<std::string>& strace_options)
{
  const char* tmp = std::getenv("TMPDIR");
  const std::string base =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : P_tmpdir) + "/prof-freq-syscall-" + std::to_string(getpid());
  const std::string out_path = base + ".out";
  const std::string trace_path = base + ".trace";
  std::vector<std::string> args = {
      PROF_FREQ_STRACE, "-qq", "-o", trace_path, "-e", "trace=setitimer,getitimer,alarm", "-e", "signal=none"};
  args.insert(args.end(), strace_options.begin(), strace_options.end());
  args.emplace_back(PROF_FREQ_CALLER);
  std::vector<char*> argv(args.size() + 1, nullptr);
  std::transform(args.begin(), args.end(), argv.begin(), [](std::string& a) { return a.data(); });

  Trace run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    while (waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  run.output = read_file(out_path);
  std::istringstream trace(read_file(trace_path));
  for (std::string line; std::getline(trace, line);) {
    run.timer_calls.push_back(line);
  }
  (void)std::remove(out_path.c_str());
  (void)std::remove(trace_path.c_str());
  return run;
}

// What the caller prints for a call that gave this rate and left this errno.
std::string caller_output(int hz, int error)
{
  return "rate " + std::to_string(hz) + " errno " + std::to_string(error) + "\nhooks 1\n";
}

// An strace option that writes this record into the read-back's old-setting
// buffer as the call returns.
std::string poke_read_back(const itimerval& record)
{
  std::array<unsigned char, sizeof record> bytes{};
  std::memcpy(bytes.data(), &record, sizeof record);
  std::string hex;
  for (const unsigned char b : bytes) {
    const std::array<char, 17> digits = {"0123456789abcdef"};
    hex += digits.at(b >> 4U);
    hex += digits.at(b & 15U);
  }
  return "inject=setitimer:when=2:poke_exit=@arg3=" + hex;
}

// The rows that go through the wrapper: a rate; a positive and a negative
// seconds field beside the microseconds, each field of which the 32-bit
// wrapper converts on its own; and, where the field is wider than 32 bits, a
// read-back that a field cut to 32 bits would take for 4000 us.
std::vector<Answer> rows()
{
  const std::vector<std::string> names = {"Tick4ms", "SecondsIgnored5s20ms", "SecondsIgnoredNegative",
                                          "Wide2Pow32Plus4000"};
  std::vector<Answer> kept;
  for (const Answer& row : answers()) {
    if (std::find(names.begin(), names.end(), row.name) != names.end()) {
      kept.push_back(row);
    }
  }
  return kept;
}

class SyscallAnswer : public ::testing::TestWithParam<Answer> {};

// The poke must have been made: Linux itself answers 0, so a row whose rate
// is 0 would pass untouched.
TEST_P(SyscallAnswer, GivesTheRateOfTheIntervalReadBack)
{
  const Trace run = traced({"-e", poke_read_back(answer_record(GetParam()))});

  ASSERT_TRUE(run.exited_cleanly()) << "status " << run.status;
  EXPECT_EQ(run.output, caller_output(GetParam().hz, 0));
  ASSERT_EQ(run.timer_calls.size(), 2U);
  EXPECT_NE(run.timer_calls[1].find("INJECTED"), std::string::npos) << run.timer_calls[1];
}

INSTANTIATE_TEST_SUITE_P(Intervals, SyscallAnswer, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Answer>& param) { return std::string(param.param.name); });

// A read-back that fails gives 0 and leaves errno as the kernel set it,
// through the wrapper.
TEST(Syscall, FailedReadBackGivesZeroAndLeavesErrnoAsTheKernelSetIt)
{
  const Trace run = traced({"-e", "inject=setitimer:when=2:error=EFAULT"});

  ASSERT_TRUE(run.exited_cleanly()) << "status " << run.status;
  EXPECT_EQ(run.output, caller_output(0, EFAULT));
  EXPECT_EQ(run.timer_calls.size(), 2U);
}

// The calls as strace prints them: the request with no old-setting buffer,
// then an all-zero setting with one.
std::string printed(const itimerval& t)
{
  return "{it_interval={tv_sec=" + std::to_string(t.it_interval.tv_sec) +
         ", tv_usec=" + std::to_string(t.it_interval.tv_usec) +
         "}, it_value={tv_sec=" + std::to_string(t.it_value.tv_sec) +
         ", tv_usec=" + std::to_string(t.it_value.tv_usec) + "}}";
}

bool is_request(const std::string& call)
{
  return call.rfind("setitimer(ITIMER_REAL, " + printed(request()) + ", NULL) = ", 0) == 0;
}

// The old-setting buffer as strace prints it: its address, or the record it
// read back, then the call's end.
bool is_buffer(const std::string& rest)
{
  if (rest.rfind("0x", 0) == 0) {
    const std::size_t end = rest.find_first_not_of("0123456789abcdef", 2);
    return end > 2 && end != std::string::npos && rest.compare(end, 4, ") = ") == 0;
  }
  return rest.rfind("{it_interval=", 0) == 0 && rest.find("}) = ") != std::string::npos;
}

bool is_read_back(const std::string& call)
{
  const std::string head = "setitimer(ITIMER_REAL, " + printed(itimerval{}) + ", ";
  return call.rfind(head, 0) == 0 && is_buffer(call.substr(head.size()));
}

// The exact call sequence, checked here once under strace: two setitimer
// calls on ITIMER_REAL and no other timer call.
TEST(Syscall, UninjectedCallMakesExactlyTheTwoTimerCalls)
{
  const Trace run = traced({});

  ASSERT_TRUE(run.exited_cleanly()) << "status " << run.status;
  EXPECT_EQ(run.output, caller_output(0, 0));
  ASSERT_EQ(run.timer_calls.size(), 2U) << "no getitimer, no alarm, nothing but the two setitimer calls";
  EXPECT_TRUE(is_request(run.timer_calls[0])) << run.timer_calls[0];
  EXPECT_TRUE(is_read_back(run.timer_calls[1])) << run.timer_calls[1];
}

}  // namespace
