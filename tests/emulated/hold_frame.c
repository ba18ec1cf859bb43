/* Starts a game and stops it right after it has shown the frame it saved: the game runs under
 * a seccomp filter that hands only its close() calls to this tracer, so its start (SDL's tens
 * of thousands of keyboard ioctls) runs at full speed; from the close of the file on, the
 * game's own thread is followed call by call and stopped at its next wait (the frame loop's
 * sleep, or the event poll's select), before which SDL has put that frame on the screen and
 * after which the next one is a whole frame away. The tracer stays until the game ends (the
 * filter would fail the game's close() calls without it) and exits with the game's status.
 *   hold-frame FILE HELD COMMAND [ARG...]
 * When the game is stopped, HELD is written with the game's process id (SIGCONT goes on).
 * Exit status: the game's (128 + N for signal N); 125 when it could not be followed. */
#define _GNU_SOURCE
#include <errno.h>
#include <limits.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__aarch64__)
#define GAME_AUDIT_ARCH AUDIT_ARCH_AARCH64
#elif defined(__arm__)
#define GAME_AUDIT_ARCH AUDIT_ARCH_ARM
#elif defined(__x86_64__)
#define GAME_AUDIT_ARCH AUDIT_ARCH_X86_64
#endif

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

/* close() goes to the tracer, every other call runs as it is. */
static int filter_close(void)
{
    struct sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, GAME_AUDIT_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog prog = { (unsigned short)(sizeof code / sizeof code[0]), code };
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0 ? 0 : -1;
}

static int is_stop_signal(int sig)
{
    return sig == SIGSTOP || sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU;
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: hold-frame FILE HELD COMMAND [ARG...]\n");
        return 2;
    }
    const char *file = argv[1], *held_path = argv[2];
    pid_t game = fork();
    if (game < 0) {
        perror("hold-frame: fork");
        return 125;
    }
    if (game == 0) {
        /* Stopped until the tracer holds this process; the filter only then, so that no
         * close() ever meets the filter without a tracer. */
        raise(SIGSTOP);
        if (filter_close() != 0) {
            perror("hold-frame: seccomp");
            _exit(125);
        }
        execvp(argv[3], argv + 3);
        perror("hold-frame: exec");
        _exit(127);
    }
    int status;
    if (waitpid(game, &status, WUNTRACED) != game || !WIFSTOPPED(status)) {
        fprintf(stderr, "hold-frame: the game did not wait for its tracer\n");
        return 125;
    }
    long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACESECCOMP | PTRACE_O_TRACEFORK |
                   PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL;
    if (ptrace(PTRACE_SEIZE, game, 0, (void *)options) != 0) {
        perror("hold-frame: ptrace");
        kill(game, SIGKILL);
        return 125;
    }
    kill(game, SIGCONT);

    /* closing: the game's thread is in the file's close(); closed: it has returned, and the
     * thread is followed call by call to its next wait; held: stopped there. */
    int closing = 0, closed = 0, held = 0;
    for (;;) {
        pid_t pid = waitpid(-1, &status, __WALL);
        if (pid < 0) {
            if (errno == EINTR)
                continue;
            return 125;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (pid == game)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            continue;
        }
        int sig = WSTOPSIG(status), event = status >> 16;
        long request = PTRACE_CONT, resume_signal = 0;
        if (sig == (SIGTRAP | 0x80) || event == PTRACE_EVENT_SECCOMP) {
            struct __ptrace_syscall_info info;
            if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, (void *)sizeof info, &info) <= 0)
                info.op = PTRACE_SYSCALL_INFO_NONE;
            if (pid == game && !held) {
                if (info.op == PTRACE_SYSCALL_INFO_SECCOMP) {
                    closing = !closed && names_file(pid, (long)info.seccomp.args[0], file);
                } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && closing) {
                    closing = 0;
                    closed = 1;
                } else if (info.op == PTRACE_SYSCALL_INFO_ENTRY && closed && is_wait((long)info.entry.nr)) {
                    held = 1;
                    kill(pid, SIGSTOP);
                }
                /* From the file's close to the next wait, every call of this thread. */
                if ((closing || closed) && !held)
                    request = PTRACE_SYSCALL;
            }
        } else if (event == PTRACE_EVENT_STOP) {
            if (is_stop_signal(sig)) {
                /* A group stop: kept until SIGCONT. The game's own thread stopped by us: held. */
                if (pid == game && held == 1) {
                    held = 2;
                    FILE *f = fopen(held_path, "w");
                    if (!f || fprintf(f, "%d\n", (int)game) < 0 || fclose(f) != 0)
                        perror("hold-frame: the held note");
                }
                request = PTRACE_LISTEN;
            }
        } else if (event == 0) {
            /* A signal for the game itself: passed on. */
            resume_signal = sig;
        }
        if (ptrace(request, pid, 0, (void *)resume_signal) != 0 && errno != ESRCH)
            perror("hold-frame: ptrace resume");
    }
}
