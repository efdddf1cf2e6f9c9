#include "platform/SqlQueryGuard.h"

#include "platform/QmError.h"

#include <QVariant>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace
{

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The clock is looked at every this many steps of the engine.
constexpr int kStepsBetweenClockLooks = 10'000;

// One call of instr or replace compares up to (length / 2)² pairs of bytes,
// and the engine cannot interrupt it. Taking the pace of such a comparison as
// no less than this (about a third of what a current machine does), values
// are held to the length one call works through within the query's time.
constexpr double kComparedBytesPerSecond = 2e10;

int valueBytesWithin(const SqlQueryBounds& bounds)
{
    const double seconds = std::max(bounds.maxMilliseconds, 1) / 1000.0;
    const double workable = 2 * std::sqrt(kComparedBytesPerSecond * seconds);
    return int(std::min<double>(bounds.maxValueBytes, workable));
}

// LIKE and GLOB compare a value with their pattern character by character,
// some fifty times slower than instr: the pattern is held to a share of the
// value's length so that one call costs no more than one of instr.
int likePatternBytesWithin(int valueBytes)
{
    return std::max(valueBytes / 256, 256);
}

// Sets a limit of the connection no higher than it stands; returns the limit
// it stood at.
int lowerLimit(sqlite3* db, int limit, int bound)
{
    const int previous = sqlite3_limit(db, limit, -1);
    sqlite3_limit(db, limit, std::min(previous, bound));
    return previous;
}

// What holding one value of the statement's row costs the caller: its
// variant, and its bytes (text twice over, as it is held in UTF-16).
qint64 heldBytes(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_TEXT:
        return qint64(sizeof(QVariant)) + 2 * qint64(sqlite3_column_bytes(stmt, column));
    case SQLITE_BLOB:
        return qint64(sizeof(QVariant)) + sqlite3_column_bytes(stmt, column);
    default:
        return qint64(sizeof(QVariant));
    }
}

} // namespace

// Interrupts the connection once the deadline passes, unless it is stopped
// first.
class SqlQueryGuard::Watchdog
{
public:
    Watchdog(sqlite3* db, std::chrono::steady_clock::time_point deadline)
        : m_thread([this, db, deadline] { watch(db, deadline); })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    bool fired() const { return m_fired.load(); }

private:
    void watch(sqlite3* db, std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_until(lock, deadline, [this] { return m_stopping; }))
            return;
        m_fired = true;
        sqlite3_interrupt(db);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::atomic<bool> m_fired { false };
    std::thread m_thread; // last: starts once the rest stands
};

SqlQueryGuard::SqlQueryGuard(sqlite3* db, const SqlQueryBounds& bounds, QString shownName)
    : m_db(db)
    , m_bounds(bounds)
    , m_shownName(std::move(shownName))
    , m_previousLength(lowerLimit(db, SQLITE_LIMIT_LENGTH, valueBytesWithin(bounds)))
    , m_previousLikePattern(
          lowerLimit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, likePatternBytesWithin(valueBytesWithin(bounds))))
    // Sorting threads of the engine would write temporary files that no
    // budget of this thread counts.
    , m_previousWorkerThreads(lowerLimit(db, SQLITE_LIMIT_WORKER_THREADS, 0))
    , m_tempBudget(bounds.maxTempBytes)
    , m_started(steadyMilliseconds())
{
    try {
        m_watchdog = std::make_unique<Watchdog>(
            db, std::chrono::steady_clock::now() + std::chrono::milliseconds(bounds.maxMilliseconds));
    } catch (...) {
        sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, m_previousWorkerThreads);
        sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, m_previousLikePattern);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, m_previousLength);
        throw;
    }
    sqlite3_progress_handler(db, kStepsBetweenClockLooks, &SqlQueryGuard::onProgress, this);
}

SqlQueryGuard::~SqlQueryGuard()
{
    m_watchdog.reset();
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    sqlite3_limit(m_db, SQLITE_LIMIT_WORKER_THREADS, m_previousWorkerThreads);
    sqlite3_limit(m_db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, m_previousLikePattern);
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, m_previousLength);
    // An interrupt that came after the query's last step waits for no one:
    // the engine clears it when the connection's next statement starts with
    // none running.
}

int SqlQueryGuard::onProgress(void* self)
{
    auto& guard = *static_cast<SqlQueryGuard*>(self);
    guard.m_clockPassed = steadyMilliseconds() - guard.m_started > guard.m_bounds.maxMilliseconds;
    return guard.m_clockPassed ? 1 : 0;
}

bool SqlQueryGuard::timedOut() const
{
    return m_clockPassed || (m_watchdog && m_watchdog->fired());
}

void SqlQueryGuard::CountRow(sqlite3_stmt* stmt, const QString& sql)
{
    ++m_rows;
    const int columns = sqlite3_data_count(stmt);
    for (int c = 0; c < columns; ++c)
        m_fetchedBytes += heldBytes(stmt, c);
    if (m_rows > m_bounds.maxRows || m_fetchedBytes > m_bounds.maxFetchedBytes)
        throw EQmError(QStringLiteral("%1的查询返回的数据超过 %2 行或 %3 MB，已停止。请检查报表模板的查询语句。")
                           .arg(m_shownName)
                           .arg(m_bounds.maxRows)
                           .arg(m_bounds.maxFetchedBytes / (1024 * 1024)),
            sql);
}

void SqlQueryGuard::RaiseIfBeyond(int resultCode, const QString& detail) const
{
    if (m_tempBudget.passed())
        throw EQmError(QStringLiteral("%1的查询使用的临时存储超过 %2 MB，已停止。请检查报表模板的查询语句。")
                           .arg(m_shownName)
                           .arg(m_bounds.maxTempBytes / (1024.0 * 1024.0)),
            detail);
    if (timedOut())
        throw EQmError(QStringLiteral("%1的查询运行超过 %2 秒，已停止。请检查报表模板的查询语句。")
                           .arg(m_shownName)
                           .arg(m_bounds.maxMilliseconds / 1000.0),
            detail);
    if ((resultCode & 0xff) == SQLITE_TOOBIG)
        throw EQmError(
            QStringLiteral("%1的查询结果中有过大的数据，已停止。请检查报表模板的查询语句。").arg(m_shownName), detail);
    if (detail.contains(QLatin1StringView("pattern too complex")))
        throw EQmError(
            QStringLiteral("%1的查询中LIKE或GLOB的匹配文字过长，已停止。请检查报表模板的查询语句。").arg(m_shownName),
            detail);
}

QString SqlQueryGuard::ShownName(const QString& templateName)
{
    return templateName.isEmpty() ? QStringLiteral("报表") : QStringLiteral("报表[%1]").arg(templateName);
}
