// __profile_frequency against a link-time stand-in for the kernel: this
// program defines setitimer itself, so the link resolves the routine's calls here
// instead of in the C library. Each call is recorded and answered as the test
// scripts it.
#include <prof-freq.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>
#include <sys/time.h>

#include "answers.h"
#include "hook.h"
#include "request.h"

namespace {

struct Call {
  int which;
  const itimerval* new_ptr;
  itimerval new_value;  // copy of *new_ptr, if any
  itimerval* old_ptr;
  unsigned long hooks_before;
};

// What one setitimer call does: its result and, when it writes, what it
// stores through the old-setting pointer. Calls alternate between the request's
// reply and the read-back's.
struct Reply {
  int result = 0;
  bool writes = true;
  itimerval old = {};
  int error = 0;
};

struct Script {
  std::array<Reply, 2> replies{};
  std::array<Call, 8> calls{};
  std::size_t count = 0;
};

Script script;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): reached from the stand-in

itimerval interval(long long sec, long long usec)
{
  itimerval t{};
  t.it_interval.tv_sec = static_cast<time_t>(sec);
  t.it_interval.tv_usec = static_cast<suseconds_t>(usec);
  return t;
}

class StandIn : public ::testing::Test {
 protected:
  void SetUp() override { script = Script{}; }

  // Scripts the read-back: the stand-in reports this setting as the one in force.
  static void reads_back(const itimerval& kept) { script.replies[1].old = kept; }

  static const Call& call(std::size_t i) { return script.calls.at(i); }

  // Every call made the request itself, never what an earlier call read
  // back, then read back with the all-zero setting.
  static bool every_call_measured_afresh()
  {
    for (std::size_t i = 0; i + 1 < script.count; i += 2) {
      if (!same(call(i).new_value, request()) || !same(call(i + 1).new_value, itimerval{})) {
        return false;
      }
    }
    return true;
  }
};

// Leaves a usable interval, 4000 us, in every word of the stack below the
// caller's frame, where the routine's own frame will lie next: a read-back
// into a record the routine never filled then gives 250, not whatever a fresh
// stack happens to hold, wherever in its frame the compiler put that record.
__attribute__((noinline)) void fill_stack_with_intervals()
{
  std::array<volatile suseconds_t, 512> leftovers{};
  for (auto& word : leftovers) {
    word = 4000;
  }
}

}  // namespace

extern "C" int setitimer(int which, const itimerval* new_value, itimerval* old_value) noexcept
{
  if (script.count == script.calls.size()) {
    return -1;  // more calls than any test scripts; the count check reports it
  }
  const std::size_t n = script.count++;
  script.calls.at(n) = Call{which, new_value, new_value != nullptr ? *new_value : itimerval{}, old_value, hook_calls()};
  const Reply& reply = script.replies.at(n % 2);
  if (reply.writes && old_value != nullptr) {
    *old_value = reply.old;
  }
  if (reply.error != 0) {
    errno = reply.error;
  }
  return reply.result;
}

// The exact call sequence, checked here once for the stand-in.
TEST_F(StandIn, MakesTheRequestThenReadsBack)
{
  reads_back(interval(0, 10000));
  const unsigned long hooks = hook_calls();

  EXPECT_EQ(__profile_frequency(), 100);

  ASSERT_EQ(script.count, 2U);
  EXPECT_EQ(call(0).which, ITIMER_REAL);
  ASSERT_NE(call(0).new_ptr, nullptr);
  EXPECT_TRUE(same(call(0).new_value, request()));
  EXPECT_EQ(call(0).old_ptr, nullptr);

  EXPECT_EQ(call(1).which, ITIMER_REAL);
  ASSERT_NE(call(1).new_ptr, nullptr);
  EXPECT_TRUE(same(call(1).new_value, itimerval{}));
  EXPECT_NE(call(1).old_ptr, nullptr);

  // The hook runs once, on entry, before either timer call. Only the archive
  // built here with -pg calls this program's mcount.
  EXPECT_EQ(hook_calls(), hooks + 1);
  EXPECT_EQ(call(0).hooks_before, hooks + 1);
  EXPECT_EQ(call(1).hooks_before, hooks + 1);
}

TEST_F(StandIn, FailedReadBackLeavesTheRequestAndGivesZero)
{
  script.replies[1] = Reply{-1, false, {}, EFAULT};
  errno = 0;

  fill_stack_with_intervals();
  EXPECT_EQ(__profile_frequency(), 0);
  EXPECT_EQ(script.count, 2U);
  EXPECT_EQ(errno, EFAULT);  // left as the failing call set it
}

TEST_F(StandIn, RefusedRequestGivesZeroWithoutReadingBack)
{
  script.replies[0] = Reply{-1, false, {}, EINVAL};
  reads_back(interval(0, 10000));  // what the timer held before: must not be reported
  errno = 0;

  EXPECT_EQ(__profile_frequency(), 0);
  EXPECT_EQ(script.count, 1U);
  EXPECT_EQ(errno, EINVAL);
}

TEST_F(StandIn, SuccessLeavesErrnoAlone)
{
  reads_back(interval(0, 4000));
  errno = ERANGE;

  EXPECT_EQ(__profile_frequency(), 250);
  EXPECT_EQ(errno, ERANGE);
}

TEST_F(StandIn, EachCallMeasuresAfresh)
{
  const unsigned long hooks = hook_calls();
  reads_back(interval(0, 10000));
  EXPECT_EQ(__profile_frequency(), 100);
  reads_back(interval(0, 4000));
  EXPECT_EQ(__profile_frequency(), 250);
  reads_back(interval(0, 1));
  EXPECT_EQ(__profile_frequency(), 0);

  ASSERT_EQ(script.count, 6U);
  EXPECT_TRUE(every_call_measured_afresh());
  EXPECT_EQ(hook_calls(), hooks + 3);
}

class ReadBackRate : public StandIn, public ::testing::WithParamInterface<Answer> {};

TEST_P(ReadBackRate, GivesTheTruncatedRate)
{
  reads_back(answer_record(GetParam()));

  EXPECT_EQ(__profile_frequency(), GetParam().hz);
}

INSTANTIATE_TEST_SUITE_P(Intervals, ReadBackRate, ::testing::ValuesIn(answers()),
                         [](const ::testing::TestParamInfo<Answer>& param) { return std::string(param.param.name); });
