// A program without a C library, so that Clang and LLD can build it for
// machines whose C library is not installed.
void _start(void) {
    for (;;) {
    }
}
