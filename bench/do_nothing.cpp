// The least a console program can be: built and started as qvrc.exe is,
// it is what a scan's cost is measured against (startup_bench).
int main() { return 0; }
