// Linked into a copy of the command, the scripted copy, in the C library's
// place: clock_getres and clock_gettime, for what neither the kernel nor
// strace can be made to do. The vDSO answers the coarse clock's resolution
// and CLOCK_MONOTONIC on x86_64, unseen by strace, and only the process
// itself can send it a SIGPROF at a chosen read of its CPU clock. The
// environment variable PROF_FREQ_SCRIPT scripts them with one setting:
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

namespace {

enum class setting { none, fail_resolution, fail_monotonic, pending, kill, sigqueue, tgkill };

// Trivially destructible: tell_sent() reads it at the exit, after the
// destructors of static objects have run.
struct script {
  setting set = setting::none;
  long at = 0;  // the CPU clock's read that sends a SIGPROF, or 0 for each one
};

script read_script()
{
  const char* text = std::getenv("PROF_FREQ_SCRIPT");
  const std::string word = text != nullptr ? text : "";
  const std::size_t hash = word.find('#');
  const std::string how = word.substr(0, hash);
  const long at = hash == std::string::npos ? 0 : std::stol(word.substr(hash + 1));
  if (word.empty()) {
    return {};
  }
  if (word == "fail=clock_getres") {
    return {setting::fail_resolution};
  }
  if (word == "fail=monotonic") {
    return {setting::fail_monotonic};
  }
  if (word == "pending") {
    return {setting::pending};
  }
  if (how == "foreign=kill" || how == "foreign=sigqueue" || how == "foreign=tgkill") {
    return {how == "foreign=kill"       ? setting::kill
            : how == "foreign=sigqueue" ? setting::sigqueue
                                        : setting::tgkill,
            at};
  }
  (void)std::fprintf(stderr, "scripted: unknown setting '%s'\n", word.c_str());
  std::abort();
}

const script& the_script()
{
  static const script s = read_script();
  return s;
}

bool foreign() { return the_script().set >= setting::kill; }

long cpu_reads = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): counted by clock_gettime
long sent = 0;       // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

void send_foreign_signal()
{
  const setting how = the_script().set;
  if (how == setting::kill) {
    (void)kill(getpid(), SIGPROF);
  } else if (how == setting::sigqueue) {
    (void)sigqueue(getpid(), SIGPROF, sigval{});
  } else {
    (void)tgkill(getpid(), gettid(), SIGPROF);
  }
  ++sent;
}

// Blocked and pending, as a parent can leave SIGPROF across exec.
__attribute__((constructor)) void leave_pending()
{
  if (the_script().set == setting::pending) {
    sigset_t prof{};
    (void)sigemptyset(&prof);
    (void)sigaddset(&prof, SIGPROF);
    (void)sigprocmask(SIG_BLOCK, &prof, nullptr);
    (void)std::raise(SIGPROF);
  }
}

__attribute__((destructor)) void tell_sent()
{
  if (foreign()) {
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
  if (clock == CLOCK_MONOTONIC_COARSE && the_script().set == setting::fail_resolution) {
    errno = EINVAL;
    return -1;
  }
  return next("clock_getres")(clock, resolution);
}

extern "C" int clock_gettime(clockid_t clock, timespec* time) noexcept
{
  if (clock == CLOCK_MONOTONIC && the_script().set == setting::fail_monotonic) {
    errno = EPERM;
    return -1;
  }
  if (clock == CLOCK_PROCESS_CPUTIME_ID && foreign()) {
    ++cpu_reads;
    if (the_script().at == 0 || the_script().at == cpu_reads) {
      send_foreign_signal();
    }
  }
  return next("clock_gettime")(clock, time);
}
