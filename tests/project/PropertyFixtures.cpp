/*
 * Makes in-memory databases by running the program's own update classes on empty ones, and reads
 * and writes property rows in them as raw SQL.
 */
#include "tests/project/PropertyFixtures.h"

#include "project/storage/TUpdateDB.h"
#include "tests/project/UpgradeFixtures.h"

#include <gtest/gtest.h>

SqlDatabase makeMainDatabase()
{
    SqlDatabase db = SqlDatabase::openMemory();
    // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(TUpdateProjectDB().Update(db));
    return db;
}

SqlDatabase makePhaseDatabase()
{
    SqlDatabase db = SqlDatabase::openMemory();
    EXPECT_TRUE(TUpdatePhaseDB().Update(db));
    return db;
}

QStringList propertyRows(SqlDatabase& db, const QString& table)
{
    return tableRows(
        db, QStringLiteral("SELECT ID, Name, PropValue FROM %1 ORDER BY ID").arg(SqlDatabase::quoteIdentifier(table)));
}

void insertPropertyRow(SqlDatabase& db, const QString& table, int id, const QString& name, const QVariant& value)
{
    // A table name cannot be bound as a parameter, so it is quoted into the text; the values are
    // bound.
    db.execute(QStringLiteral("INSERT INTO %1 (ID, Name, PropValue) VALUES (?, ?, ?)")
                   .arg(SqlDatabase::quoteIdentifier(table)),
        { id, name, value });
}
