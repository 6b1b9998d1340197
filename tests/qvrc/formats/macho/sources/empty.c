// A program that does nothing, for the Mach-O targets.
int main(void) { return 0; }
