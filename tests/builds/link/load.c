/* Calls a user's shared object's routine with the preloaded decoys in place,
 * and passes only if the call gave the answer of this program's own copy of
 * the archive, not the decoys' 4242, each with one hook call:
 *   load local|global <object> <function>   dlopen()s the object, RTLD_NOW
 *   linked                                  (built with LINKED) calls user_rate
 *   load refused <object>                   passes only if dlopen() fails on
 *                                           the header's name
 * First it requires the names to resolve to the decoys (for refused, the
 * header's name to nothing): what it loads, or linked loaded at its start,
 * binds nothing else. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <prof-freq.h>
#include <stdio.h>
#include <string.h>

#include "hook.h"

#if defined(LINKED)
int user_rate(void);
#endif

/* What linked calls: user_rate, from the libuser.so it links. */
static int linked_rate(void)
{
#if defined(LINKED)
  return user_rate();
#else
  return -1;
#endif
}

/* Whether name resolves to the object, or, with object NULL, to nothing. */
static int resolves(const char* name, const char* object)
{
  Dl_info info;
  const void* address = dlsym(RTLD_DEFAULT, name);
  const char* file = address != NULL && dladdr(address, &info) != 0 ? strrchr(info.dli_fname, '/') : NULL;
  if (object == NULL ? address == NULL : file != NULL && strcmp(file + 1, object) == 0) {
    return 1;
  }
  (void)fprintf(stderr, "load: %s resolves to %s, not to %s\n", name, file ? file : "nothing",
                object ? object : "nothing");
  return 0;
}

/* The answer of call, or -1 unless the hook ran once for it. */
static int answer(const char* what, int (*call)(void))
{
  const unsigned long before = hook_calls();
  const int rate = call();
  const unsigned long hooks = hook_calls() - before;
  (void)printf("%s %d, %lu hook call(s)\n", what, rate, hooks);
  return hooks == 1 ? rate : -1;
}

int main(int argc, char** argv)
{
  const char* how = argc > 1 ? argv[1] : "linked";
  const int refused = strcmp(how, "refused") == 0;
  int (*call)(void) = linked_rate;
  if (!resolves("__profile_frequency", "libdecoy.so") ||
      !resolves("__profile_frequency_needs_lprof_freq", refused ? NULL : "libdecoy-alias.so")) {
    return 2;
  }
  const int own = answer("own", __profile_frequency);
  if (argc > 2) {
    void* const object = dlopen(argv[2], RTLD_NOW | (strcmp(how, "global") == 0 ? RTLD_GLOBAL : RTLD_LOCAL));
    const char* const error = object == NULL ? dlerror() : "it loaded";
    void* const symbol = object == NULL || refused ? NULL : dlsym(object, argv[3]);
    if (refused) {
      (void)printf("refused: %s\n", error);
      return strstr(error, "undefined symbol: __profile_frequency_needs_lprof_freq") != NULL ? 0 : 1;
    }
    if (symbol == NULL) {
      (void)fprintf(stderr, "load: %s\n", object == NULL ? error : dlerror());
      return 1;
    }
    memcpy(&call, &symbol, sizeof call);
  }
  const int loaded = answer("loaded", call);
  return own >= 0 && own != 4242 && loaded == own ? 0 : 1;
}
