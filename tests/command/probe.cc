// What the tests of the command read from the kernel themselves:
//   probe resolution        prints clock_getres(CLOCK_MONOTONIC_COARSE) in
//                           nanoseconds;
//   probe spent PROGRAM...  runs the program, its output passing through,
//                           then prints "cpu: N us", the CPU time it used, and
//                           exits with its exit status;
//   probe hung-up PROGRAM...
//                           runs the program with its standard output on a
//                           terminal whose other end is closed, and exits with
//                           its exit status;
//   probe flood PROGRAM...  runs the program with SIGPROF blocked, and sends
//                           it SIGPROF with kill(2) until it exits, every
//                           50 us; then prints "sent: N" and exits with its
//                           exit status.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

// The exit status of a child as a shell gives it.
int status_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Starts the program, standard output on out unless it is negative.
pid_t start(char** program, int out)
{
  const pid_t child = fork();
  if (child == 0) {
    if (out >= 0) {
      (void)dup2(out, STDOUT_FILENO);
      (void)close(out);
    }
    (void)execv(*program, program);
    std::perror("probe: execv");
    _exit(127);
  }
  if (child < 0) {
    std::perror("probe: fork");
  }
  return child;
}

// A terminal whose other end is closed: writes to it fail with EIO.
int hung_up_terminal()
{
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("probe: posix_openpt");
    return -1;
  }
  const char* name = ptsname(master);
  const int terminal = name != nullptr ? open(name, O_WRONLY | O_NOCTTY) : -1;
  if (terminal < 0) {
    std::perror("probe: open the terminal");
  }
  (void)close(master);
  return terminal;
}

int hung_up(char** program)
{
  const int terminal = hung_up_terminal();
  const pid_t child = terminal < 0 ? -1 : start(program, terminal);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) {
    return 1;
  }
  return status_of(status);
}

int flood(char** program)
{
  // Blocked from before the fork, in the probe and the program alike, until
  // the program unblocks it.
  sigset_t prof{};
  (void)sigemptyset(&prof);
  (void)sigaddset(&prof, SIGPROF);
  (void)sigprocmask(SIG_BLOCK, &prof, nullptr);
  const pid_t child = start(program, -1);
  int status = 0;
  long sent = 0;
  const timespec pause{0, 50000};
  while (child > 0 && waitpid(child, &status, WNOHANG) == 0) {
    if (kill(child, SIGPROF) == 0) {
      ++sent;
    }
    (void)nanosleep(&pause, nullptr);
  }
  if (child < 0) {
    return 1;
  }
  std::printf("sent: %ld\n", sent);
  return status_of(status);
}

int spent(char** program)
{
  const pid_t child = start(program, -1);
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    std::perror("probe: wait4");
    return 1;
  }
  const long long us = (static_cast<long long>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000LL +
                       usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  std::printf("cpu: %lld us\n", us);
  return status_of(status);
}

}  // namespace

int main(int argc, char** argv)
{
  const std::string_view what = argc > 1 ? argv[1] : "";  // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
  if (argc == 2 && what == "resolution") {
    timespec resolution{};
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) != 0) {
      std::perror("probe: clock_getres");
      return 1;
    }
    std::printf("%lld\n", static_cast<long long>(resolution.tv_sec) * 1000000000LL + resolution.tv_nsec);
    return 0;
  }
  char** const program = argc > 2 ? argv + 2 : nullptr;  // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
  if (program != nullptr && what == "hung-up") {
    return hung_up(program);
  }
  if (program != nullptr && what == "flood") {
    return flood(program);
  }
  if (program != nullptr && what == "spent") {
    return spent(program);
  }
  (void)std::fputs("usage: probe resolution | probe spent|hung-up|flood PROGRAM [ARGUMENT]...\n", stderr);
  return 2;
}
