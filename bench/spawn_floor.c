/* Hand-over floor: starts the tool at argv[1] N times with posix_spawn and the same
   arguments as the window would; prints, per start, the ns from just before the
   spawn to the tool's own first stamp. */
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

extern char **environ;

static long long now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char **argv)
{
    int runs = argc > 2 ? atoi(argv[2]) : 50;
    char *args[] = {argv[1], "-F", "-w", "/tmp/bench/a.py", NULL};
    const char *file = getenv("STAMP_FILE");
    for (int i = 0; i < runs; ++i) {
        long long started = now();
        pid_t pid;
        if (posix_spawn(&pid, argv[1], NULL, NULL, args, environ) != 0)
            return 1;
        waitpid(pid, NULL, 0);
        long long stamp = 0;
        FILE *in = fopen(file, "r");
        if (!in || fscanf(in, "%lld", &stamp) != 1)
            return 1;
        fclose(in);
        printf("%lld\n", stamp - started);
    }
    return 0;
}
