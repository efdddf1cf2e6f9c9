#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

struct TConfigValues;

// The auto-save of the main window: every AutoSaveInterval minutes (1 to
// 1440) while AutoSave is on, every open tender is saved in tab order. A tick
// that comes while a command, dialog or long step runs waits until the
// program is free again.
class TAutoSaver : public QObject
{
public:
    static constexpr int kRetryMs = 5000;

    // saveAll saves every open tender (the open-tender manager's by default).
    explicit TAutoSaver(QObject* parent = nullptr, std::function<void()> saveAll = {});

    // The interval is the option in minutes, clamped to 1 .. 1440; the timer
    // runs exactly when AutoSave is on.
    void ApplyOptions(const TConfigValues& values);
    // The clamped interval in milliseconds for a number of minutes.
    static int IntervalMs(int minutes);

    bool IsActive() const { return m_timer.isActive(); }
    int Interval() const { return m_timer.interval(); }
    // Whether a tick is waiting for the program to be free.
    bool IsPending() const { return m_retry.isActive(); }

    // What the timer runs: saves now, or waits when the program is busy.
    void Tick();

private:
    QTimer m_timer;
    QTimer m_retry;
    std::function<void()> m_saveAll;
};
