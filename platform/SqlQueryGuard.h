#pragma once

// The bounds of the queries that report templates bring: a template's text
// is outside input and may ask for rows, work or values without end. Every
// such query runs under one guard, whichever path runs it.

#include "platform/SqlTempBudget.h"

#include <QString>
#include <QtGlobal>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// What one template query may cost: rows read, time from its start to its
// last row, bytes of one value (text or blob; fewer where one call of a
// string function could not work through them within the time), bytes of
// everything it hands out (each value counted with what holding it costs),
// and the disk its temporary files (sorts, DISTINCT, GROUP BY) may take.
struct SqlQueryBounds {
    qint64 maxRows = 1'000'000;
    int maxMilliseconds = 120'000;
    int maxValueBytes = 16 * 1024 * 1024;
    qint64 maxFetchedBytes = 256 * 1024 * 1024;
    qint64 maxTempBytes = 256 * 1024 * 1024;
};

// Holds the queries run on a connection within the bounds while it lives.
// A watchdog interrupts the connection when the time has passed, and the
// progress handler looks at the clock between the engine's steps. The engine
// cannot stop inside one call of a function (instr, replace, LIKE over long
// texts): the lengths of values and of LIKE patterns are held short enough
// that one such call ends well within the time. The rows and their bytes are
// counted by the caller through CountRow. The temporary files the engine
// writes on the caller's thread while a step runs count against the bound
// of their disk (SqlTempBudget): the caller holds CountTemporaryFiles
// around each step; the engine sorts on that thread alone while the guard
// lives. Their memory is the engine's page caches, a few megabytes each,
// which it spills to those files. Everything is given back when the
// guard goes: the connection's limits, its progress handler, no interrupt
// left waiting. Breaches raise EQmError with a Chinese message naming the
// report (shownName, e.g. "报表[清单汇总表]").
class SqlQueryGuard
{
public:
    SqlQueryGuard(sqlite3* db, const SqlQueryBounds& bounds, QString shownName);
    ~SqlQueryGuard();
    SqlQueryGuard(const SqlQueryGuard&) = delete;
    SqlQueryGuard& operator=(const SqlQueryGuard&) = delete;

    // Counts the row the statement stands on, before its values are read;
    // raises EQmError once the rows or their bytes pass the bounds.
    void CountRow(sqlite3_stmt* stmt, const QString& sql);
    // A step that failed with resultCode: raises EQmError in the words of the
    // bound it passed (temporary disk, time, size of a value); returns when
    // it passed none.
    void RaiseIfBeyond(int resultCode, const QString& detail) const;
    // While the result lives, the temporary files written on this thread
    // count against the query's bound: hold it around each step.
    [[nodiscard]] SqlTempBudget::Counting CountTemporaryFiles() { return SqlTempBudget::Counting(m_tempBudget); }

    // "报表[name]", or "报表" without a name.
    static QString ShownName(const QString& templateName);

private:
    class Watchdog;

    static int onProgress(void* self);
    bool timedOut() const;

    sqlite3* m_db;
    SqlQueryBounds m_bounds;
    QString m_shownName;
    int m_previousLength;
    int m_previousLikePattern;
    int m_previousWorkerThreads;
    SqlTempBudget m_tempBudget;
    qint64 m_started;
    qint64 m_rows = 0;
    qint64 m_fetchedBytes = 0;
    bool m_clockPassed = false;
    std::unique_ptr<Watchdog> m_watchdog; // last: stopped before the rest goes
};
