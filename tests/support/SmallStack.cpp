/*
 * Runs a function on a thread with a chosen stack size and carries its exception back to the
 * caller.
 */
#include "tests/support/SmallStack.h"

#include <QThread>
#include <exception>
#include <memory>

void RunOnSmallStack(const std::function<void()>& work, unsigned stackBytes)
{
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    thread->setStackSize(stackBytes);
    thread->start();
    // The thread writes to this function's locals, so it must finish before failure is read.
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}
