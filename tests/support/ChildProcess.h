#pragma once

#include "platform/FileNames.h"

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs work in a forked child process and returns its pid; the child never
// returns. A forked child starts with its parent's random state, a program
// run with its own: the child's names must not be the next run's.
template <class Work> pid_t inChild(Work work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        GetRandomString(int(::getpid() % 97) + 1);
        work();
        ::_exit(0);
    }
    return pid;
}

// Waits for the child; true when a SIGKILL ended it.
inline bool killed(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
