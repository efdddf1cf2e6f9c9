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

// The two kinds of database a tender file holds.
enum class TenderDatabaseKind { Main, Period };

// The one test of "is this a tender's database", for every open and import:
// true when it is the program's empty database (a new tender or period),
// false when it is a tender's database of that kind: it holds the kind's own
// tables (Bills and ProjProperties; PhaseProperty and PhasePay) with the
// columns every tender has had (their key and NOT NULL columns, as the table
// definitions give them; the upgrader adds the others). A database without
// tables and without the mark raises EQmError naming it (shownName) as
// damaged; one with tables that lacks any of those (another program's
// database, marked or not) raises EQmError naming it as no tender's database.
bool CheckTenderDatabase(SqlDatabase& db, TenderDatabaseKind kind, const QString& shownName);
