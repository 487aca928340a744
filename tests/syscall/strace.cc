/*
 * Runs a small caller program under strace and gathers what it printed, its wait status and the
 * timer system calls strace logged. A test builds an strace option with inject or poke_read_back
 * and passes it to traced, which spawns strace, waits for it, then parses two temporary files into
 * a Trace. The parsing depends on the exact text the caller prints and on strace's own line
 * format. tracer_problem uses the same path to find out whether tracing works at all.
 */
#include "strace.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string read_file(const std::string& path)
{
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// mkstemp creates the file and fills in the X's in place, so the returned name already exists and
// the user of it must remove it. An empty string means it could not be created.
std::string temp_path(const char* what)
{
  std::string path = std::string(P_tmpdir) + "/prof-freq-" + what + "-XXXXXX";
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && *tmp != '\0') {
    path = std::string(tmp) + "/prof-freq-" + what + "-XXXXXX";
  }
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    return {};
  }
  close(fd);
  return path;
}

}  // namespace

// The first entry is present in every build, which tracer_problem relies on when it takes front().
std::vector<Caller> callers()
{
  std::vector<Caller> all = {{"Caller", PROF_FREQ_CALLER}};
#if defined(PROF_FREQ_CALLER_TIME64)
  all.push_back({"Time64", PROF_FREQ_CALLER_TIME64});
#endif
#if defined(PROF_FREQ_CALLER_MUSL)
  all.push_back({"Musl", PROF_FREQ_CALLER_MUSL});
#endif
  return all;
}

bool Trace::exited_cleanly() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

Trace traced(const Caller& caller, const std::vector<std::string>& strace_options,
             const std::vector<std::string>& caller_args)
{
  const std::string out_path = temp_path("out");
  const std::string trace_path = temp_path("trace");
  std::vector<std::string> args = {
      PROF_FREQ_STRACE, "-qq", "-o", trace_path, "-e", "trace=setitimer,getitimer,alarm", "-e", "signal=none"};
  // These must precede the caller's path: strace takes what follows the program name as that
  // program's arguments.
  args.insert(args.end(), strace_options.begin(), strace_options.end());
  args.emplace_back(caller.path);
  args.insert(args.end(), caller_args.begin(), caller_args.end());
  // The extra element stays null and ends the list. The others point into args, which must not
  // change before the spawn.
  std::vector<char*> argv(args.size() + 1, nullptr);
  std::transform(args.begin(), args.end(), argv.begin(), [](std::string& a) { return a.data(); });

  Trace run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_TRUNC, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    // A signal can interrupt the wait, so only EINTR is retried.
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
    // Searching backwards from position 0 matches only a line that starts with the name.
    if (line.rfind("setitimer(", 0) == 0 || line.rfind("getitimer(", 0) == 0 || line.rfind("alarm(", 0) == 0) {
      run.timer_calls.push_back(line);
    }
  }
  (void)std::remove(out_path.c_str());
  (void)std::remove(trace_path.c_str());
  return run;
}

// For example, when "2" and action "error=EFAULT" give "inject=setitimer:when=2:error=EFAULT".
std::string inject(const char* when, const std::string& action)
{
  return std::string("inject=setitimer:when=") + when + ":" + action;
}

// Writes the record's bytes in memory order over the old-setting buffer, setitimer's third
// argument, as the call returns. On a little-endian machine 4000 (0x0fa0) starts "a00f".
std::string poke_read_back(const itimerval& record, const char* when)
{
  std::array<unsigned char, sizeof record> bytes{};
  std::memcpy(bytes.data(), &record, sizeof record);
  std::string hex;
  for (const unsigned char b : bytes) {
    const std::array<char, 17> digits = {"0123456789abcdef"};
    hex += digits.at(b >> 4U);
    hex += digits.at(b & 15U);
  }
  return inject(when, "poke_exit=@arg3=" + hex);
}

std::string tracer_problem()
{
  // The static makes the trial run happen once; later calls reuse its answer.
  static const std::string problem = [] {
    if (access(PROF_FREQ_STRACE, X_OK) != 0) {
      return std::string("strace not found at " PROF_FREQ_STRACE ": install it (Debian: strace)");
    }
    // The caller with no call of the routine, so that a routine that crashes
    // fails the tests instead of skipping them.
    const Trace run = traced(callers().front(), {"-e", inject("99", "poke_exit=@arg3=00")}, {"0"});
    if (!run.exited_cleanly() || run.hooks != 0) {
      return std::string(
          "strace cannot trace the caller here: allow ptrace (a container needs CAP_SYS_PTRACE, "
          "and kernel.yama.ptrace_scope must be below 3), with an strace that can poke_exit");
    }
    return std::string();
  }();
  return problem;
}
