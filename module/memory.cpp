// Without a C runtime the compiler's own calls for clearing and copying
// blocks (zeroed records, large arrays) must be met by the module.
#include <cstddef>

extern "C" void* memset(void* destination, int value, size_t count) {
    // volatile keeps the compiler from turning this loop back into memset.
    volatile unsigned char* out = static_cast<unsigned char*>(destination);
    while (count--) *out++ = static_cast<unsigned char>(value);
    return destination;
}

extern "C" void* memcpy(void* destination, const void* source, size_t count) {
    volatile unsigned char* out = static_cast<unsigned char*>(destination);
    const unsigned char* in = static_cast<const unsigned char*>(source);
    while (count--) *out++ = *in++;
    return destination;
}
