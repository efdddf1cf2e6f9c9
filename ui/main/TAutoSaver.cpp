/*
 * Runs a save at a regular interval and puts it off while the program is busy. ApplyOptions sets
 * and starts the main timer; its timeouts and those of a one-shot retry timer both lead to Tick,
 * which either arms the retry or saves.
 */
#include "ui/main/TAutoSaver.h"

#include "controls/kit/GuardedCall.h"
#include "project/options/TConfigInfo.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "ui/common/BusyGuard.h"
#include "ui/common/WaitCursor.h"

namespace
{

constexpr int kMinutesMin = 1;
constexpr int kMinutesMax = 1440;
constexpr int kMinuteMs = 60000;

} // namespace

TAutoSaver::TAutoSaver(QObject* parent, std::function<void()> saveAll)
    : QObject(parent)
    , m_saveAll(std::move(saveAll))
{
    if (!m_saveAll)
        m_saveAll = [] { GetOpenProjectManager().SaveAllProjects(); };
    m_timer.setObjectName(QStringLiteral("tAutoSave"));
    m_timer.setInterval(450000);
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_timer, &QTimer::timeout, this, &TAutoSaver::Tick);
    connect(&m_retry, &QTimer::timeout, this, &TAutoSaver::Tick);
}

int TAutoSaver::IntervalMs(int minutes)
{
    // 0 becomes 1 minute, 60000 ms; 2000 becomes 1440 minutes, 86400000 ms, which still fits an
    // int.
    return qBound(kMinutesMin, minutes, kMinutesMax) * kMinuteMs;
}

void TAutoSaver::ApplyOptions(const TConfigValues& values)
{
    m_timer.setInterval(IntervalMs(values.AutoSaveInterval));
    // A waiting tick is dropped, and start() below begins a full new interval.
    m_retry.stop();
    if (values.AutoSave)
        m_timer.start();
    else
        m_timer.stop();
}

void TAutoSaver::Tick()
{
    if (BusyGuard::IsBusy()) {
        // Starting a running timer only resets its 5 seconds, so at most one retry waits.
        m_retry.start();
        return;
    }
    m_retry.stop();
    BusyGuard busy;
    WaitCursor wait;
    runGuarded(m_saveAll);
}
