/* Stops a running game right after it has shown the frame it saved: it follows the game's
 * system calls until the file is closed, then stops the game at its next wait (the frame
 * loop's sleep, or the event poll's select), before which SDL has put that frame on the
 * screen and after which the next one is a whole frame away.
 *   hold-frame PID FILE      exit 0: stopped (SIGSTOP); 1: the game ended first, or no trace */
#define _GNU_SOURCE
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

static int is_wait(long nr)
{
    switch (nr) {
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS__newselect
    case SYS__newselect:
#endif
#ifdef SYS_pselect6
    case SYS_pselect6:
#endif
#ifdef SYS_pselect6_time64
    case SYS_pselect6_time64:
#endif
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_ppoll
    case SYS_ppoll:
#endif
#ifdef SYS_ppoll_time64
    case SYS_ppoll_time64:
#endif
#ifdef SYS_nanosleep
    case SYS_nanosleep:
#endif
#ifdef SYS_clock_nanosleep
    case SYS_clock_nanosleep:
#endif
#ifdef SYS_clock_nanosleep_time64
    case SYS_clock_nanosleep_time64:
#endif
        return 1;
    default:
        return 0;
    }
}

/* Whether the game's descriptor fd names the file. */
static int names_file(pid_t pid, long fd, const char *file)
{
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/%d/fd/%ld", (int)pid, fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0)
        return 0;
    target[n] = '\0';
    return strcmp(target, file) == 0;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: hold-frame PID FILE\n");
        return 2;
    }
    pid_t pid = (pid_t)atoi(argv[1]);
    const char *file = argv[2];
    if (ptrace(PTRACE_SEIZE, pid, 0, (void *)(long)PTRACE_O_TRACESYSGOOD) != 0 ||
        ptrace(PTRACE_INTERRUPT, pid, 0, 0) != 0) {
        perror("hold-frame: ptrace");
        return 1;
    }
    int closing = 0, closed = 0, status;
    long resume_signal = 0;
    for (;;) {
        if (waitpid(pid, &status, __WALL) < 0 || WIFEXITED(status) || WIFSIGNALED(status))
            return 1;
        resume_signal = 0;
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            struct __ptrace_syscall_info info;
            if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, (void *)sizeof info, &info) <= 0)
                return 1;
            if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                if (closed && is_wait((long)info.entry.nr)) {
                    kill(pid, SIGSTOP);
                    ptrace(PTRACE_DETACH, pid, 0, 0);
                    return 0;
                }
                closing = !closed && (long)info.entry.nr == SYS_close && names_file(pid, (long)info.entry.args[0], file);
            } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && closing) {
                closed = 1;
            }
        } else if (status >> 16 == 0) {
            /* A signal for the game itself: passed on. */
            resume_signal = WSTOPSIG(status);
        }
        if (ptrace(PTRACE_SYSCALL, pid, 0, (void *)resume_signal) != 0)
            return 1;
    }
}
