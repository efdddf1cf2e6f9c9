// Makes the empty database template "Data/Base.dat" that ships beside the
// program. A new tender's Main.dat and every new period database start as a
// copy of it, so it holds no table at all: a tender's first open recognises
// the new file by its empty table list, and the upgrader then creates the
// tables of the main or the period database on it.
//
// Usage: make_base_dat <output path>

#include "platform/SqlDatabase.h"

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
            // Writing the header page makes a complete one-page database file;
            // an untouched new database would stay an empty file.
            db.exec(QStringLiteral("PRAGMA user_version = 0"));
        }
        // Prove the result: a database that opens and lists no table.
        SqlDatabase db = SqlDatabase::open(side, SqlDatabase::Mode::ReadOnly);
        if (!db.tableNames().isEmpty())
            return fail(QStringLiteral("the template holds tables"));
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
