// A library with one function, for the Mach-O targets.
int answer(void) { return 42; }
