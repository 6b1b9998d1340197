// A plug-in module that can also be run, as some PAM modules are: a shared
// library without a name that asks for the program interpreter itself.
#include <stdio.h>
#include <stdlib.h>

const char interpreter[] __attribute__((section(".interp"))) = "/lib64/ld-linux-x86-64.so.2";

int module_entry_point(void) { return 0; }

void run_alone(void) {
    puts("a module");
    exit(0);
}
