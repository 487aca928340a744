// Linked into a copy of the command, the scripted copy, in the C library's
// place: clock_getres and clock_gettime, for what neither the kernel nor
// strace can be made to do. The vDSO answers the coarse clock's resolution
// and CLOCK_MONOTONIC on x86_64, unseen by strace, and only the process
// itself can send it a SIGPROF at a chosen read of its CPU clock. The
// environment variable PROF_FREQ_SCRIPT scripts them, in words separated by
// spaces:
//   fail=clock_getres  clock_getres of CLOCK_MONOTONIC_COARSE fails with
//                      EINVAL, as for a missing clock;
//   fail=monotonic     each read of CLOCK_MONOTONIC fails with EPERM;
//   foreign=HOW[#N]    at each read of the CPU clock, or at the Nth alone, a
//                      SIGPROF that is not the timer's, sent by kill, sigqueue
//                      or tgkill; at the exit, "scripted: N SIGPROF sent" on
//                      standard error;
//   pending            SIGPROF blocked and pending when the command starts.
// Every call reaches the C library, but those that fail.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace {

enum class sender { none, kill, sigqueue, tgkill };

// Trivially destructible: tell_sent() reads it at the exit, after the
// destructors of static objects have run.
struct script {
  bool fail_resolution = false;
  bool fail_monotonic = false;
  sender foreign = sender::none;
  long foreign_at = 0;  // the read that sends it, or 0 for each one
  bool pending = false;
};

script read_script()
{
  script s;
  const char* text = std::getenv("PROF_FREQ_SCRIPT");
  std::string_view words = text != nullptr ? text : "";
  while (!words.empty()) {
    const std::size_t space = words.find(' ');
    const std::string word(words.substr(0, space));
    words = space == std::string_view::npos ? "" : words.substr(space + 1);
    const std::size_t hash = word.find('#');
    const std::string how = word.substr(0, hash);
    if (word == "fail=clock_getres") {
      s.fail_resolution = true;
    } else if (word == "fail=monotonic") {
      s.fail_monotonic = true;
    } else if (word == "pending") {
      s.pending = true;
    } else if (how == "foreign=kill" || how == "foreign=sigqueue" || how == "foreign=tgkill") {
      s.foreign = how == "foreign=kill" ? sender::kill : how == "foreign=sigqueue" ? sender::sigqueue : sender::tgkill;
      s.foreign_at = hash == std::string::npos ? 0 : std::stol(word.substr(hash + 1));
    } else {
      (void)std::fprintf(stderr, "scripted: unknown setting '%s'\n", word.c_str());
      std::abort();
    }
  }
  return s;
}

const script& the_script()
{
  static const script s = read_script();
  return s;
}

long cpu_reads = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): counted by clock_gettime
long sent = 0;       // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

void send_foreign_signal()
{
  const sender how = the_script().foreign;
  if (how == sender::kill) {
    (void)kill(getpid(), SIGPROF);
  } else if (how == sender::sigqueue) {
    (void)sigqueue(getpid(), SIGPROF, sigval{});
  } else {
    (void)tgkill(getpid(), gettid(), SIGPROF);
  }
  ++sent;
}

// Blocked and pending, as a parent can leave SIGPROF across exec.
__attribute__((constructor)) void leave_pending()
{
  if (the_script().pending) {
    sigset_t prof{};
    (void)sigemptyset(&prof);
    (void)sigaddset(&prof, SIGPROF);
    (void)sigprocmask(SIG_BLOCK, &prof, nullptr);
    (void)std::raise(SIGPROF);
  }
}

__attribute__((destructor)) void tell_sent()
{
  if (the_script().foreign != sender::none) {
    (void)std::fprintf(stderr, "scripted: %ld SIGPROF sent\n", sent);
  }
}

using clock_call = int(clockid_t, timespec*);

clock_call* next(const char* name)
{
  return reinterpret_cast<clock_call*>(dlsym(RTLD_NEXT, name));  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

}  // namespace

extern "C" int clock_getres(clockid_t clock, timespec* resolution) noexcept
{
  if (clock == CLOCK_MONOTONIC_COARSE && the_script().fail_resolution) {
    errno = EINVAL;
    return -1;
  }
  return next("clock_getres")(clock, resolution);
}

extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept
{
  if (clock == CLOCK_MONOTONIC && the_script().fail_monotonic) {
    errno = EPERM;
    return -1;
  }
  if (clock == CLOCK_PROCESS_CPUTIME_ID && the_script().foreign != sender::none) {
    ++cpu_reads;
    if (the_script().foreign_at == 0 || the_script().foreign_at == cpu_reads) {
      send_foreign_signal();
    }
  }
  return next("clock_gettime")(clock, time);
}
