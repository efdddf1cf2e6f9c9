#pragma once

#include "platform/DurableFile.h"
#include "platform/FileNames.h"

#include <QString>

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

// A child stopped in the middle of writing a file users keep: its side file
// (".part") is complete and flushed, and has not yet taken the target's
// place. Killing the child leaves it there as a kill at that moment would;
// Release lets the child go on and finish.
struct ChildAtSideFile {
    pid_t pid = -1;
    QString sideFile; // empty when the child ended without writing one
    int releaseFd = -1;

    void Release()
    {
        ::close(releaseFd);
        releaseFd = -1;
    }
};

// Runs work in a child that stops at the first side file it flushes.
template <class Work> ChildAtSideFile inChildUntilSideFile(Work work)
{
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0)
        return {};
    const pid_t pid = inChild([&] {
        ::close(ready[0]);
        ::close(release[1]);
        SetDiskSyncObserver([&](const QString& path) {
            if (!path.endsWith(QLatin1String(".part")) || ready[1] < 0)
                return;
            const QByteArray line = path.toUtf8() + '\n';
            [[maybe_unused]] const ssize_t sent = ::write(ready[1], line.constData(), size_t(line.size()));
            ::close(ready[1]);
            ready[1] = -1;
            char byte = 0;
            [[maybe_unused]] const ssize_t got = ::read(release[0], &byte, 1);
        });
        work();
    });
    ::close(ready[1]);
    ::close(release[0]);
    QByteArray line;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(ready[0]);
    return { pid, QString::fromUtf8(line), release[1] };
}
