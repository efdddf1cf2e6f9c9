#pragma once

#include <QString>

class SqlDatabase;

// The tender list database carries a mark of its own, SQLite's
// application_id (kept through every copy and compaction), as the empty
// database template does. A list made before the mark existed is known by its
// table ProjectsInfo and gets the mark at its next open.
inline constexpr int kTenderListMark = 0x514D504C; // "QMPL"

// Makes sure the file at path is a tender list before it is opened and
// written: a missing file becomes a new, empty list with the mark; a list in
// the stored (enciphered) form is deciphered, and replaces the stored file
// only once the result proved to be a list. Anything else (an empty or cut
// file, a file that is no database, another program's database, a tender's
// Main.dat) is set aside: renamed beside it, never deleted, with a warning
// that names both files; a new, empty list then takes its place. Raises
// EQmError when a file cannot be set aside.
void PrepareTenderListFile(const QString& path);

// Writes the mark into an open list.
void StampTenderListMark(SqlDatabase& db);

// The name a damaged list is set aside under, beside it:
// "ProjectManager.dat" -> "ProjectManager(已损坏 yyyy-MM-dd hh,mm,ss).dat",
// with " 2", " 3", ... before ")" while such a file exists.
QString SetAsideName(const QString& path);
