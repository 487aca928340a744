/* A user's shared object: it includes the header, and its link takes the
 * archive (libuser.so) or misses it (libuser-unlinked.so). */
#include <prof-freq.h>

__attribute__((visibility("default"))) int user_rate(void) { return __profile_frequency(); }
