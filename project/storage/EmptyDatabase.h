#pragma once

#include <QString>

class SqlDatabase;

// The program's own empty database, "Data/Base.dat", from which every new
// tender's Main.dat and every new period's database start, carries a mark
// that the build sets: SQLite's application_id (kept through every copy and
// compaction). Only a database with that mark and without tables is new; any
// other database without tables (an empty file, a file cut to nothing) is a
// damaged one, which must be reported and never opened as new, lest the next
// save make the loss permanent.
inline constexpr int kEmptyDatabaseMark = 0x514D4244; // "QMBD"

// The database holds no table and carries the mark.
bool IsShippedEmptyDatabase(SqlDatabase& db);

// For a database just opened: true when it is the program's empty database
// (a new tender or period), false when it holds tables. A database without
// tables and without the mark raises EQmError naming it (shownName) as
// damaged.
bool CheckNewDatabase(SqlDatabase& db, const QString& shownName);
