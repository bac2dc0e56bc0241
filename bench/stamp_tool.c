/* Stands in for the packaging tool: writes the monotonic clock (ns) at its start to
   $STAMP_FILE, then sleeps $STAMP_SLEEP seconds if that is set. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    const char *file = getenv("STAMP_FILE");
    if (file) {
        FILE *out = fopen(file, "w");
        fprintf(out, "%lld", t.tv_sec * 1000000000LL + t.tv_nsec);
        fclose(out);
    }
    const char *pause = getenv("STAMP_SLEEP");
    if (pause)
        sleep((unsigned)atoi(pause));
    return 0;
}
