#include "project/storage/EmptyDatabase.h"

#include "platform/SqlDatabase.h"

namespace
{

bool hasMark(SqlDatabase& db)
{
    const std::optional<QVariant> mark = db.scalar(QStringLiteral("PRAGMA application_id"));
    return mark && mark->toInt() == kEmptyDatabaseMark;
}

} // namespace

bool IsShippedEmptyDatabase(SqlDatabase& db)
{
    return db.tableNames().isEmpty() && hasMark(db);
}

bool CheckNewDatabase(SqlDatabase& db, const QString& shownName)
{
    if (!db.tableNames().isEmpty())
        return false;
    if (hasMark(db))
        return true;
    throw EQmError(QStringLiteral("%1已损坏：其中没有任何数据表，无法打开。\n"
                                  "为免丢失数据，该文件不会被打开或保存，请使用备份恢复。")
                       .arg(shownName),
        QStringLiteral("a database without tables and without the empty database's mark"));
}
