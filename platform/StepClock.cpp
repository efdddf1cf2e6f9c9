/*
 * Measures scopes on the steady clock: a Step reads it when made and hands the elapsed seconds to
 * whichever listener is installed when it ends.
 */
#include "platform/StepClock.h"

#include <chrono>
#include <utility>

namespace
{

StepClock::Listener& listener()
{
    static StepClock::Listener installed;
    return installed;
}

qint64 now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

StepClock::Listener StepClock::SetListener(Listener newListener)
{
    return std::exchange(listener(), std::move(newListener));
}

StepClock::Step::Step(QString name)
{
    if (listener()) {
        m_name = std::move(name);
        m_start = now();
    }
}

StepClock::Step::~Step()
{
    // A step begun without a listener stays silent even if one is set meanwhile; 1500000000 ns is
    // reported as 1.5.
    if (m_start >= 0 && listener())
        listener()(m_name, double(now() - m_start) / 1e9);
}
