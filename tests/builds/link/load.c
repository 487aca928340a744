/* Calls a user's shared object's routine with the preloaded decoys in
 * place, and prints what it answered and how many times the counting hook
 * ran for it, beside the same for this program's own copy of the archive:
 *   load local|global <object> <function>   dlopen()s the object, RTLD_NOW
 *   load refused <object>                   requires dlopen() to fail
 *   linked                                  (built with LINKED) calls user_rate
 * Before it calls or opens anything it requires the names to resolve to the
 * decoys (and, for refused, the header's name to resolve to nothing): what
 * it loads, or linked loaded at its start, binds nothing else. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <prof-freq.h>
#include <stdio.h>
#include <string.h>

#include "hook.h"

#if defined(LINKED)
int user_rate(void);
#endif

/* The file that the first object in the lookup order defining name comes
 * from, or NULL when none does. */
static const char* definer(const char* name)
{
  Dl_info info;
  void* address = dlsym(RTLD_DEFAULT, name);
  if (address == NULL || dladdr(address, &info) == 0) {
    return NULL;
  }
  return info.dli_fname;
}

static int preloaded(const char* name, const char* object)
{
  const char* file = definer(name);
  const char* base = file == NULL ? NULL : strrchr(file, '/');
  if (base == NULL || strcmp(base + 1, object) != 0) {
    (void)fprintf(stderr, "load: %s resolves to %s, not to the preloaded %s\n", name, file ? file : "nothing", object);
    return 0;
  }
  return 1;
}

static void report(const char* what, int (*call)(void))
{
  const unsigned long before = hook_calls();
  const int rate = call();
  (void)printf("%s %d %lu\n", what, rate, hook_calls() - before);
}

#if !defined(LINKED)
/* dlopen()s path RTLD_NOW and, with how local or global, calls function. */
static int load(const char* how, const char* path, const char* function)
{
  const int refused = strcmp(how, "refused") == 0;
  void* const object = dlopen(path, RTLD_NOW | (strcmp(how, "global") == 0 ? RTLD_GLOBAL : RTLD_LOCAL));
  void* symbol = NULL;
  int (*call)(void) = NULL;
  if (refused) {
    if (object != NULL) {
      (void)fprintf(stderr, "load: %s loaded\n", path);
      return 1;
    }
    (void)printf("refused %s\n", dlerror());
    return 0;
  }
  if (object == NULL || (symbol = dlsym(object, function)) == NULL) {
    (void)fprintf(stderr, "load: %s\n", dlerror());
    return 1;
  }
  memcpy(&call, &symbol, sizeof call);
  report("loaded", call);
  return 0;
}
#endif

int main(int argc, char** argv)
{
  const char* how = argc > 1 ? argv[1] : "";
  const int refused = strcmp(how, "refused") == 0;
  if (!preloaded("__profile_frequency", "libdecoy.so")) {
    return 2;
  }
  if (refused ? definer("__profile_frequency_needs_lprof_freq") != NULL
              : !preloaded("__profile_frequency_needs_lprof_freq", "libdecoy-alias.so")) {
    (void)fprintf(stderr, "load: the header's name is %s\n", refused ? "defined" : "not the preloaded one");
    return 2;
  }
  report("own", __profile_frequency);
#if defined(LINKED)
  report("loaded", user_rate);
  return 0;
#else
  if (refused ? argc != 3 : argc != 4 || (strcmp(how, "local") != 0 && strcmp(how, "global") != 0)) {
    (void)fprintf(stderr, "usage: load local|global <object> <function> | load refused <object>\n");
    return 2;
  }
  return load(how, argv[2], argv[3]);
#endif
}
