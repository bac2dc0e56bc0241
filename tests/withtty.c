/* Runs a command in a session whose controlling terminal is a new pseudo-terminal, its
 * standard streams left as they are: as a program started from a terminal with its
 * streams redirected, whatever started the tests (CI has no terminal). What is written
 * to the terminal itself goes to standard error. Exits with the command's status.
 *   withtty COMMAND [ARGUMENT]... */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

static pid_t child;

static void forward(int signal)
{
    if (child > 0)
        kill(child, signal);
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: withtty COMMAND [ARGUMENT]...\n");
        return 2;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        perror("withtty: posix_openpt");
        return 1;
    }
    /* Kept open here too: a terminal that nobody holds hangs up, and its master would
     * then poll ready without end. */
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        perror("withtty: the terminal");
        return 1;
    }
    child = fork();
    if (child == 0) {
        /* Ended with us, should a test runner end us. */
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (setsid() < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) {
            perror("withtty: the controlling terminal");
            _exit(127);
        }
        execvp(argv[1], argv + 1);
        perror("withtty: exec");
        _exit(127);
    }
    if (child < 0) {
        perror("withtty: fork");
        return 1;
    }
    struct sigaction passOn = {0};
    passOn.sa_handler = forward;
    for (int s = 0; s < 3; ++s)
        sigaction((int[]){SIGTERM, SIGINT, SIGHUP}[s], &passOn, NULL);
    for (;;) {
        int status;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (ended < 0 && errno != EINTR)
            return 1;
        struct pollfd output = {master, POLLIN, 0};
        char buffer[4096];
        if (poll(&output, 1, 100) > 0 && (output.revents & POLLIN)) {
            const ssize_t size = read(master, buffer, sizeof buffer);
            if (size > 0 && write(2, buffer, (size_t)size) < 0)
                return 1;
        }
    }
}
