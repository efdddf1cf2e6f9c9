#pragma once

#include <QString>
#include <functional>

// Where the time of a long piece of work goes, step by step, for the
// benchmarks: while a listener is set, each StepClock::Step tells it its
// name and wall time when it ends. Without a listener a step costs one test.
// Everything runs on the one user-interface thread.
class StepClock
{
public:
    using Listener = std::function<void(const QString& step, double seconds)>;

    // Sets the listener (an empty function removes it); answers the one set
    // before.
    static Listener SetListener(Listener listener);

    // One timed step, from its making to its end (also by an exception).
    class Step
    {
    public:
        explicit Step(QString name);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        QString m_name;
        qint64 m_start = -1; // nanoseconds; -1 without a listener
    };
};
