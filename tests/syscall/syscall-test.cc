// __profile_frequency through the real C library and the real system call,
// with strace scripting the kernel's answers (strace.h). Unlike the link-time
// stand-in, this keeps the C library's setitimer wrapper in the path; on
// 32-bit x86 that wrapper hands the kernel buffers of its own and converts
// them to and from the caller's record.
#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <sys/time.h>

#include "answers.h"
#include "request.h"
#include "strace.h"

namespace {

#if defined(__i386__)
// The kernel's record on 32-bit x86 is four 32-bit fields; the poked bytes are
// this build's own struct itimerval, so the two must agree.
static_assert(sizeof(itimerval) == 16, "32-bit x86 itimerval must be the kernel's four 32-bit fields");
#endif

class Syscall : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Configure found a tracer that can trace here; one that fails now is a
    // fault, never a reason to skip.
    const std::string problem = tracer_problem();
    ASSERT_TRUE(problem.empty()) << problem;
  }
};

template <typename Case>
class SyscallWith : public Syscall, public ::testing::WithParamInterface<std::tuple<Caller, Case>> {
};

template <typename Case>
std::string case_name(const ::testing::TestParamInfo<std::tuple<Caller, Case>>& info)
{
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

using SyscallAnswer = SyscallWith<Answer>;

// A row decides the rate; errno stays 0 and the hook runs once. The poke must
// have been made: Linux itself answers 0, so a row whose rate is 0 would pass
// untouched.
TEST_P(SyscallAnswer, GivesTheRateOfTheIntervalReadBack)
{
  const auto& [caller, row] = GetParam();

  const Trace run = traced(caller, {"-e", poke_read_back(answer_record(row))});

  ASSERT_TRUE(run.exited_cleanly()) << "status " << run.status;
  EXPECT_EQ(run.rates, std::vector<int>{row.hz});
  EXPECT_EQ(run.errors, std::vector<int>{0});
  EXPECT_EQ(run.hooks, 1);
  ASSERT_GE(run.timer_calls.size(), 2U);
  EXPECT_NE(run.timer_calls[1].find("INJECTED"), std::string::npos) << run.timer_calls[1];
}

INSTANTIATE_TEST_SUITE_P(Intervals, SyscallAnswer,
                         ::testing::Combine(::testing::ValuesIn(callers()), ::testing::ValuesIn(answers())),
                         case_name<Answer>);

// A timer system call made to fail: which one (1, the request; 2, the
// read-back), with which errno, and how many the routine then makes (no
// read-back after a refused request).
struct Failure {
  const char* name;
  const char* when;
  const char* errno_name;
  int error;
  std::size_t calls;
};

const std::vector<Failure> kFailures = {
    {"RequestEINVAL", "1", "EINVAL", EINVAL, 1},
    {"RequestEFAULT", "1", "EFAULT", EFAULT, 1},
    {"ReadBackEFAULT", "2", "EFAULT", EFAULT, 2},
    {"ReadBackEINVAL", "2", "EINVAL", EINVAL, 2},
};

using SyscallFails = SyscallWith<Failure>;

TEST_P(SyscallFails, GivesZeroAndLeavesErrnoAsTheKernelSetIt)
{
  const auto& [caller, failure] = GetParam();

  const Trace run = traced(caller, {"-e", inject(failure.when, std::string("error=") + failure.errno_name)});

  ASSERT_TRUE(run.exited_cleanly()) << "status " << run.status;
  EXPECT_EQ(run.rates, std::vector<int>{0});
  EXPECT_EQ(run.errors, std::vector<int>{failure.error});
  EXPECT_EQ(run.hooks, 1);
  EXPECT_EQ(run.timer_calls.size(), failure.calls);
}

INSTANTIATE_TEST_SUITE_P(Errors, SyscallFails,
                         ::testing::Combine(::testing::ValuesIn(callers()), ::testing::ValuesIn(kFailures)),
                         case_name<Failure>);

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

class SyscallTrace : public Syscall, public ::testing::WithParamInterface<Caller> {};

// The exact call sequence, checked here once under strace: two setitimer
// calls on ITIMER_REAL and no other timer call.
TEST_P(SyscallTrace, UninjectedCallMakesExactlyTheTwoTimerCalls)
{
  const Trace run = traced(GetParam(), {});

  ASSERT_TRUE(run.exited_cleanly()) << "status " << run.status;
  EXPECT_EQ(run.hooks, 1);
  ASSERT_EQ(run.timer_calls.size(), 2U) << "no getitimer, no alarm, nothing but the two setitimer calls";
  EXPECT_TRUE(is_request(run.timer_calls[0])) << run.timer_calls[0];
  EXPECT_TRUE(is_read_back(run.timer_calls[1])) << run.timer_calls[1];
}

// Each call makes the request itself, never what the call before read
// back, which here is a 4 ms interval every time.
TEST_P(SyscallTrace, EveryCallMakesTheRequest)
{
  itimerval tick{};
  tick.it_interval.tv_usec = 4000;

  const Trace run = traced(GetParam(), {"-e", poke_read_back(tick, "2+2")}, {"3"});

  ASSERT_TRUE(run.exited_cleanly()) << "status " << run.status;
  EXPECT_EQ(run.rates, std::vector<int>({250, 250, 250}));
  EXPECT_EQ(run.hooks, 3);
  ASSERT_EQ(run.timer_calls.size(), 6U);
  for (std::size_t i = 0; i < run.timer_calls.size(); i += 2) {
    EXPECT_TRUE(is_request(run.timer_calls[i])) << run.timer_calls[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, SyscallTrace, ::testing::ValuesIn(callers()),
                         [](const ::testing::TestParamInfo<Caller>& p) { return std::string(p.param.name); });

}  // namespace
