// Makes the empty database template "Data/Base.dat" that ships beside the
// program. A new tender's Main.dat and every new period database start as a
// copy of it, so it holds no table at all, and it carries the program's mark
// (kEmptyDatabaseMark as SQLite's application_id): a tender's first open
// recognises the new file by its empty table list and that mark (an empty
// database without it is a damaged file), and the upgrader then creates the
// tables of the main or the period database on it.
//
// Usage: make_base_dat <output path>

#include "platform/SqlDatabase.h"
#include "project/storage/EmptyDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace
{

int fail(const QString& text)
{
    std::fprintf(stderr, "make_base_dat: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return fail(QStringLiteral("usage: make_base_dat <output path>"));
    const QString target = QFile::decodeName(argv[1]);
    const QString side = target + QStringLiteral(".tmp");
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return fail(QStringLiteral("cannot create the folder of ") + target);
    QFile::remove(side);

    try {
        {
            SqlDatabase db = SqlDatabase::open(side);
            // Writing the header page makes a complete one-page database file
            // (an untouched new database would stay an empty file) and sets
            // the mark of the program's own empty database.
            db.exec(QStringLiteral("PRAGMA application_id = %1").arg(kEmptyDatabaseMark));
        }
        // Prove the result: a database that opens, lists no table and carries
        // the mark.
        SqlDatabase db = SqlDatabase::open(side, SqlDatabase::Mode::ReadOnly);
        if (!db.tableNames().isEmpty())
            return fail(QStringLiteral("the template holds tables"));
        if (db.scalar(QStringLiteral("PRAGMA application_id")).value_or(QVariant()).toInt() != kEmptyDatabaseMark)
            return fail(QStringLiteral("the template lacks its mark"));
    } catch (const EQmError& e) {
        QFile::remove(side);
        return fail(e.userMessage() + QStringLiteral(": ") + e.detail());
    }
    if (QFileInfo(side).size() == 0) {
        QFile::remove(side);
        return fail(QStringLiteral("the template was not written"));
    }
    QFile::remove(target);
    if (!QFile::rename(side, target))
        return fail(QStringLiteral("cannot write ") + target);
    return 0;
}
