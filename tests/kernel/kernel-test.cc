// __profile_frequency against the real kernel: what it answers,
// and what it does to the process's real-time timer.
#include <prof-freq.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include <gtest/gtest.h>
#include <sys/time.h>

#include "hook.h"
#include "request.h"

namespace {

volatile std::sig_atomic_t alarms;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): set by the handler

void on_alarm(int /*signal*/) { alarms = alarms + 1; }

itimerval current_timer()
{
  itimerval t{};
  EXPECT_EQ(getitimer(ITIMER_REAL, &t), 0);
  return t;
}

bool is_zero(const timeval& t) { return t.tv_sec == 0 && t.tv_usec == 0; }

// Sleeps the whole span even if a signal cuts a nanosleep short.
void sleep_for_ms(long ms)
{
  timespec left{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

class RealTimer : public ::testing::Test {
 protected:
  void SetUp() override
  {
    alarms = 0;
    struct sigaction sa {};
    sa.sa_handler = on_alarm;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &sa, &saved_), 0);
  }

  void TearDown() override
  {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &saved_, nullptr);
  }

 private:
  struct sigaction saved_ {};
};

}  // namespace

TEST_F(RealTimer, DisarmsAnArmedTimerWhichThenNeverFires)
{
  const itimerval armed = {{0, 20000}, {0, 20000}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &armed, nullptr), 0);
  ASSERT_FALSE(is_zero(current_timer().it_value));
  const unsigned long hooks = hook_calls();

  (void)__profile_frequency();

  EXPECT_EQ(hook_calls(), hooks + 1);  // the routine that ran is this project's
  const itimerval after = current_timer();
  EXPECT_TRUE(is_zero(after.it_value));
  EXPECT_TRUE(is_zero(after.it_interval));
  sleep_for_ms(120);  // six periods of the old timer
  EXPECT_EQ(alarms, 0);
}

#if defined(__linux__)
// Linux answers 0, for the two reasons that __profile_frequency(3) gives
// under IMPLEMENTATION NOTES; each is checked here.
TEST_F(RealTimer, LinuxGivesNoUsableInterval)
{
  EXPECT_EQ(__profile_frequency(), 0);

  const itimerval req = request();
  ASSERT_EQ(setitimer(ITIMER_REAL, &req, nullptr), 0);
  EXPECT_TRUE(is_zero(current_timer().it_interval)) << "a disarmed timer reports an interval";

  const itimerval armed = {{0, 1}, {3600, 0}};  // armed far ahead, so it cannot fire here
  ASSERT_EQ(setitimer(ITIMER_REAL, &armed, nullptr), 0);
  const itimerval kept = current_timer();
  EXPECT_EQ(kept.it_interval.tv_sec, 0);
  EXPECT_EQ(kept.it_interval.tv_usec, 1) << "the kernel rounded the interval";
  EXPECT_EQ(alarms, 0);
}
#endif
