// What the tests of the command ask of the kernel themselves:
//   runner resolution        prints clock_getres(CLOCK_MONOTONIC_COARSE) in
//                            nanoseconds;
//   runner spent PROGRAM...  runs the program, its output passing through,
//                            then prints "cpu: N us", the CPU time it used,
//                            and exits with its exit status;
//   runner hung-up PROGRAM...
//                            runs the program with its standard output on a
//                            terminal whose other end is closed, and exits
//                            with its exit status.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    std::perror("runner: execv");
    _exit(127);
  }
  if (child < 0) {
    std::perror("runner: fork");
  }
  return child;
}

// A terminal whose other end is closed: writes to it fail with EIO.
int hung_up_terminal()
{
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("runner: posix_openpt");
    return -1;
  }
  const char* name = ptsname(master);
  const int terminal = name != nullptr ? open(name, O_WRONLY | O_NOCTTY) : -1;
  if (terminal < 0) {
    std::perror("runner: open the terminal");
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

int spent(char** program)
{
  const pid_t child = start(program, -1);
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    std::perror("runner: wait4");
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
      std::perror("runner: clock_getres");
      return 1;
    }
    std::printf("%lld\n", static_cast<long long>(resolution.tv_sec) * 1000000000LL + resolution.tv_nsec);
    return 0;
  }
  char** const program = argc > 2 ? argv + 2 : nullptr;  // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
  if (program != nullptr && what == "hung-up") {
    return hung_up(program);
  }
  if (program != nullptr && what == "spent") {
    return spent(program);
  }
  (void)std::fputs("usage: runner resolution | runner spent|hung-up PROGRAM [ARGUMENT]...\n", stderr);
  return 2;
}
