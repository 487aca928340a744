/* A shared object that needs libuser.so, so that loading it loads that one. */
int user_rate(void);

__attribute__((visibility("default"))) int second_rate(void) { return user_rate(); }
