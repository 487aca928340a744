// What the tests of the command read from the kernel themselves:
//   probe resolution        prints clock_getres(CLOCK_MONOTONIC_COARSE) in
//                           nanoseconds;
//   probe spent PROGRAM...  runs the program, its output passing through,
//                           then prints "cpu: N us", the CPU time it used, and
//                           exits with its exit status.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string_view>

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
  if (argc > 2 && what == "spent") {
    const pid_t child = fork();
    if (child == 0) {
      char** const program = argv + 2;  // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
      (void)execv(*program, program);
      std::perror("probe: execv");
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
      std::perror("probe: fork or wait4");
      return 1;
    }
    const long long us = (static_cast<long long>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000LL +
                         usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    std::printf("cpu: %lld us\n", us);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  (void)std::fputs("usage: probe resolution | probe spent PROGRAM [ARGUMENT]...\n", stderr);
  return 2;
}
