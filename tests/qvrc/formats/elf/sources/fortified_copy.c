/* Built with _FORTIFY_SOURCE: the copy into a buffer of known size becomes
   a call of __strcpy_chk. */
#include <stdio.h>
#include <string.h>

void log_line(const char *line);

int main(int argc, char **argv) {
    char buffer[16];
    strcpy(buffer, argc > 1 ? argv[1] : "hello");
    log_line(buffer);
    puts(buffer);
    return 0;
}
