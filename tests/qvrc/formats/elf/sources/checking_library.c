/* A runnable library that defines a checking function for its callers, as
   the C library does: defining one is no fortified call of its own. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char interpreter[] __attribute__((section(".interp"))) = "/lib64/ld-linux-x86-64.so.2";

char *__example_copy_chk(char *to, const char *from, size_t room) {
    if (strlen(from) >= room) abort();
    return strcpy(to, from);
}

void run_alone(void) {
    puts("a library");
    exit(0);
}
