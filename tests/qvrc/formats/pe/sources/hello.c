/* The program every native PE fixture is built from. */
#include <stdio.h>

#ifdef LIBRARY
__declspec(dllexport) int Answer(void) { return 42; }
#else
int main(void) {
    puts("hello");
    return 0;
}
#endif
