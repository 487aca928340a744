/* A shared object that exports a routine of the routine's name, as the C
 * library does: the programs that include the header link it first, so that
 * a reference bound by name, not to the archive, would import it and show. */
__attribute__((visibility("default"))) int __profile_frequency(void) { return 1; }
