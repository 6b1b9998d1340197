/* Built without _FORTIFY_SOURCE: a plain call of syslog(), which links the
   C library's object that also defines __syslog_chk and __vsyslog_chk. */
#include <syslog.h>

void log_line(const char *line) { syslog(LOG_INFO, "%s", line); }
