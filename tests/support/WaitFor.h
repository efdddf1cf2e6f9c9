#pragma once

// Waiting in the event loop, as a user waits for a window to answer.

#include <QElapsedTimer>
#include <QTest>
#include <functional>

// Waits until the condition holds, at most two seconds; whether it holds.
inline bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 2000)
        QTest::qWait(20);
    return condition();
}
