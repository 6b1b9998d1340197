// Stands in for a Rust program on a Mach-O target whose Rust standard
// library is not installed here: the source path that Rust's core library
// leaves among a program's read-only data (a panic location), from the
// published upstream commit of rustc 1.63.0.
const char location[] = "/rustc/4b91a6ea7258a947e59c6522cd5898e7c0a6a88f/library/core/src/fmt/mod.rs";

int main(void) { return location[0]; }
