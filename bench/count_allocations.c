// Preloaded into a program (LD_PRELOAD) to count the memory it asks the C
// library for: every malloc, calloc, realloc and aligned allocation, on
// any thread. At exit the count is written, as a decimal number, to the
// file that QVR_ALLOCATIONS names. Needs glibc, whose own allocator the
// calls are handed to.
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static unsigned long long calls;

static void Counted(void) { __atomic_fetch_add(&calls, 1, __ATOMIC_RELAXED); }

void* malloc(size_t size) {
    Counted();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    Counted();
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    Counted();
    return __libc_realloc(block, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    Counted();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
    Counted();
    *block = __libc_memalign(alignment, size);
    return *block ? 0 : 12;  // ENOMEM
}

__attribute__((destructor)) static void Report(void) {
    const char* path = getenv("QVR_ALLOCATIONS");
    if (!path) return;
    char text[32];
    int length = snprintf(text, sizeof text, "%llu\n", __atomic_load_n(&calls, __ATOMIC_RELAXED));
    int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return;
    if (write(file, text, (size_t)length) != length) {
    }
    close(file);
}
