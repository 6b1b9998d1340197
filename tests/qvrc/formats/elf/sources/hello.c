// A small program with a stack buffer for the stack protector to guard and
// calls that _FORTIFY_SOURCE turns into their checked forms (the copy's
// length is known only at run time).
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    char name[16];
    strcpy(name, argc > 1 ? argv[1] : "world");
    printf("hello, %s\n", name);
    return 0;
}
