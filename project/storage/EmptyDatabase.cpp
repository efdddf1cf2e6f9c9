#include "project/storage/EmptyDatabase.h"

#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/schema/SchemaCatalog.h"

#include <QStringList>
#include <span>

namespace
{

bool hasMark(SqlDatabase& db)
{
    const std::optional<QVariant> mark = db.scalar(QStringLiteral("PRAGMA application_id"));
    return mark && mark->toInt() == kEmptyDatabaseMark;
}

// The tables a database of the kind is known by.
std::span<const char* const> ownTables(TenderDatabaseKind kind)
{
    static constexpr const char* kMain[] = { "Bills", "ProjProperties" };
    static constexpr const char* kPeriod[] = { "PhaseProperty", "PhasePay" };
    if (kind == TenderDatabaseKind::Main)
        return kMain;
    return kPeriod;
}

// The columns of a table that every tender has had: its key and its NOT NULL
// columns, which identify and link its rows. Every other column the upgrader
// adds where it is missing, so an older tender without one still opens.
QStringList requiredColumns(TQvFieldDefs fields)
{
    QStringList names;
    for (const TQvFieldDef& field : fields)
        if (field.primaryKey || field.notNull)
            names << field.Name();
    return names;
}

// "Table" or "Table.Column" for each own table or required column the
// database lacks, joined by ", "; empty when it has them all.
QString missingTenderColumns(SqlDatabase& db, TenderDatabaseKind kind)
{
    const SchemaFamily family = kind == TenderDatabaseKind::Main ? SchemaFamily::Main : SchemaFamily::Phase;
    QStringList missing;
    for (const char* table : ownTables(kind)) {
        const std::optional<KnownTable> known = findKnownTable(family, QString::fromLatin1(table));
        if (!known || !db.hasTable(known->name)) {
            missing << QString::fromLatin1(table);
            continue;
        }
        QStringList present;
        for (const SqlColumnInfo& column : db.columns(known->name))
            present << column.name;
        for (const QString& column : requiredColumns(known->fields))
            if (!present.contains(column, Qt::CaseInsensitive))
                missing << known->name + QLatin1Char('.') + column;
    }
    return missing.join(QStringLiteral(", "));
}

} // namespace

bool IsShippedEmptyDatabase(SqlDatabase& db)
{
    return db.tableNames().isEmpty() && hasMark(db);
}

bool CheckTenderDatabase(SqlDatabase& db, TenderDatabaseKind kind, const QString& shownName)
{
    const QStringList tables = db.tableNames();
    if (tables.isEmpty() && hasMark(db))
        return true;
    if (tables.isEmpty())
        throw EQmError(QStringLiteral("%1已损坏：其中没有任何数据表，无法打开。\n"
                                      "为免丢失数据，该文件不会被打开或保存，请使用备份恢复。")
                           .arg(shownName),
            QStringLiteral("a database without tables and without the empty database's mark"));
    // The mark alone makes no tender: a database with tables is one only when
    // it holds the kind's own tables with the columns every tender has had.
    const QString missing = missingTenderColumns(db, kind);
    if (missing.isEmpty())
        return false;
    throw EQmError(QStringLiteral("%1不是本程序的标段数据库，无法打开。\n"
                                  "为免丢失数据，该文件不会被打开或保存。")
                       .arg(shownName),
        QStringLiteral("tables %1; missing %2").arg(tables.join(u','), missing));
}
