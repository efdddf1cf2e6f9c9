/*
 * Builds tables from field definitions for schema upgrade tests and reads them back from SQLite.
 * One helper creates a table that lacks chosen columns, and another holds a table's actual columns
 * against the same definitions. The row reader also serves the schema snapshot, so two snapshots
 * can be compared as plain string lists.
 */
#include "tests/project/UpgradeFixtures.h"

#include "platform/SqlDatabase.h"
#include "tests/support/QtPrinters.h"

#include <algorithm>
#include <gtest/gtest.h>

QStringList schemaSnapshot(SqlDatabase& db)
{
    return tableRows(db, QStringLiteral("SELECT type, name, sql FROM sqlite_schema ORDER BY type, name"));
}

qint64 schemaVersion(SqlDatabase& db)
{
    return db.scalar(QStringLiteral("PRAGMA schema_version")).value().toLongLong();
}

QStringList tableRows(SqlDatabase& db, const QString& sql)
{
    SqlStatement statement = db.prepare(sql);
    QStringList rows;
    while (statement.step()) {
        QStringList values;
        // The null marker keeps NULL apart from an empty text: the values 1, NULL and '' read
        // "1|<null>|".
        for (int i = 0; i < statement.columnCount(); ++i)
            values.append(statement.isNull(i) ? QStringLiteral("<null>") : statement.value(i).toString());
        rows.append(values.join(u'|'));
    }
    return rows;
}

// At least one column must remain, since SQLite refuses a table without columns. Omitted names
// match without regard to case.
void createTableWithout(SqlDatabase& db, const QString& table, TQvFieldDefs fields, const QStringList& omitted)
{
    QStringList columns;
    QStringList keys;
    for (const TQvFieldDef& field : fields) {
        if (omitted.contains(field.Name(), Qt::CaseInsensitive))
            continue;
        columns.append(SqlDatabase::quoteIdentifier(field.Name()) + u' ' + sqlDeclaredType(field.dataType, field.size)
            + (field.notNull ? QStringLiteral(" NOT NULL") : QString()));
        if (field.primaryKey)
            keys.append(field.Name());
    }
    // The key is a clause of its own because it may span several columns. Leaving out the only key
    // column leaves out the clause too, as an empty one is a syntax error.
    if (!keys.isEmpty())
        columns.append(QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(u", ")));
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(SqlDatabase::quoteIdentifier(table), columns.join(u", ")));
}

void expectTableMatches(SqlDatabase& db, const QString& table, TQvFieldDefs fields, ColumnOrder order)
{
    SCOPED_TRACE(table.toStdString());
    const QList<SqlColumnInfo> columns = db.columns(table);
    // The loop below walks the definitions and would not notice a surplus column; only this count
    // does.
    if (order == ColumnOrder::AsDefined) {
        ASSERT_EQ(static_cast<size_t>(columns.size()), fields.size());
    }
    // Counts key fields from 1 in definition order, with 0 for a column outside the key. Fields
    // one and three as keys give 1, 0, 2.
    int keyPosition = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TQvFieldDef& def = fields[i];
        SCOPED_TRACE(def.name);
        const auto column = std::find_if(columns.begin(), columns.end(),
            [&](const SqlColumnInfo& c) { return c.name.compare(def.Name(), Qt::CaseInsensitive) == 0; });
        ASSERT_NE(column, columns.end());
        if (order == ColumnOrder::AsDefined) {
            EXPECT_EQ(column - columns.begin(), static_cast<qsizetype>(i));
        }
        const auto type = jetTypeFromDeclared(column->declaredType);
        // Stops here when the declared type is not recognised, since the lines below dereference
        // the result.
        ASSERT_TRUE(type);
        EXPECT_EQ(type->type, def.dataType);
        if (def.dataType == JetType::Text) {
            EXPECT_EQ(type->size, def.size);
        }
        EXPECT_EQ(column->notNull, def.notNull);
        EXPECT_EQ(column->primaryKeyPosition, def.primaryKey ? ++keyPosition : 0);
    }
}
