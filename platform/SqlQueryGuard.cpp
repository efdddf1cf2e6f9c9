#include "platform/SqlQueryGuard.h"

#include "platform/QmError.h"

#include <chrono>
#include <sqlite3.h>

namespace
{

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The clock is looked at every this many steps of the engine.
constexpr int kStepsBetweenClockLooks = 10'000;

} // namespace

SqlQueryGuard::SqlQueryGuard(sqlite3* db, const SqlQueryBounds& bounds, QString shownName)
    : m_db(db)
    , m_bounds(bounds)
    , m_shownName(std::move(shownName))
    , m_previousLength(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, bounds.maxValueBytes))
    , m_started(steadyMilliseconds())
{
    sqlite3_progress_handler(db, kStepsBetweenClockLooks, &SqlQueryGuard::onProgress, this);
}

SqlQueryGuard::~SqlQueryGuard()
{
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, m_previousLength);
}

int SqlQueryGuard::onProgress(void* self)
{
    auto& guard = *static_cast<SqlQueryGuard*>(self);
    guard.m_timedOut = steadyMilliseconds() - guard.m_started > guard.m_bounds.maxMilliseconds;
    return guard.m_timedOut ? 1 : 0;
}

void SqlQueryGuard::CountRow(const QString& sql)
{
    if (++m_rows > m_bounds.maxRows)
        throw EQmError(QStringLiteral("%1的查询返回的数据超过 %2 行，已停止。请检查报表模板的查询语句。")
                           .arg(m_shownName)
                           .arg(m_bounds.maxRows),
            sql);
}

void SqlQueryGuard::RaiseIfBeyond(int resultCode, const QString& detail) const
{
    if (m_timedOut)
        throw EQmError(QStringLiteral("%1的查询运行超过 %2 秒，已停止。请检查报表模板的查询语句。")
                           .arg(m_shownName)
                           .arg(m_bounds.maxMilliseconds / 1000.0),
            detail);
    if ((resultCode & 0xff) == SQLITE_TOOBIG)
        throw EQmError(
            QStringLiteral("%1的查询结果中有过大的数据，已停止。请检查报表模板的查询语句。").arg(m_shownName), detail);
}

QString SqlQueryGuard::ShownName(const QString& templateName)
{
    return templateName.isEmpty() ? QStringLiteral("报表") : QStringLiteral("报表[%1]").arg(templateName);
}
