#pragma once

// The bounds of the queries that report templates bring: a template's text
// is outside input and may ask for rows, work or values without end. Every
// such query runs under one guard, whichever path runs it.

#include <QString>
#include <QtGlobal>

struct sqlite3;

// What one template query may cost: rows read, time from its start to its
// last row, bytes of one value (text or blob).
struct SqlQueryBounds {
    qint64 maxRows = 1'000'000;
    int maxMilliseconds = 120'000;
    int maxValueBytes = 16 * 1024 * 1024;
};

// Holds the queries run on a connection within the bounds while it lives:
// the connection's progress handler interrupts a query past its time and its
// length limit refuses a larger value; both are given back when the guard
// goes. The rows are counted by the caller through CountRow. Breaches raise
// EQmError with a Chinese message naming the report (shownName, e.g.
// "报表[清单汇总表]").
class SqlQueryGuard
{
public:
    SqlQueryGuard(sqlite3* db, const SqlQueryBounds& bounds, QString shownName);
    ~SqlQueryGuard();
    SqlQueryGuard(const SqlQueryGuard&) = delete;
    SqlQueryGuard& operator=(const SqlQueryGuard&) = delete;

    // Counts one row read; raises EQmError once the rows pass the bound.
    void CountRow(const QString& sql);
    // A step that failed with resultCode: raises EQmError in the words of the
    // bound it passed (time, size of a value); returns when it passed none.
    void RaiseIfBeyond(int resultCode, const QString& detail) const;

    // "报表[name]", or "报表" without a name.
    static QString ShownName(const QString& templateName);

private:
    static int onProgress(void* self);

    sqlite3* m_db;
    SqlQueryBounds m_bounds;
    QString m_shownName;
    int m_previousLength;
    qint64 m_started;
    qint64 m_rows = 0;
    bool m_timedOut = false;
};
