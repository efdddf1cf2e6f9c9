#include "project/storage/EmptyDatabase.h"

#include "platform/QmError.h"
#include "platform/SqlDatabase.h"

#include <QStringList>
#include <algorithm>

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

bool CheckTenderDatabase(SqlDatabase& db, TenderDatabaseKind kind, const QString& shownName)
{
    const QStringList tables = db.tableNames();
    const bool marked = hasMark(db);
    if (tables.isEmpty() && marked)
        return true;
    if (tables.isEmpty())
        throw EQmError(QStringLiteral("%1已损坏：其中没有任何数据表，无法打开。\n"
                                      "为免丢失数据，该文件不会被打开或保存，请使用备份恢复。")
                           .arg(shownName),
            QStringLiteral("a database without tables and without the empty database's mark"));
    // Tenders written before the mark was set are known by their tables.
    const QStringList own = kind == TenderDatabaseKind::Main
        ? QStringList { QStringLiteral("ProjProperties"), QStringLiteral("Bills") }
        : QStringList { QStringLiteral("PhaseProperty"), QStringLiteral("PhasePay") };
    const auto holds = [&](const QString& table) { return tables.contains(table, Qt::CaseInsensitive); };
    if (marked || std::all_of(own.begin(), own.end(), holds))
        return false;
    throw EQmError(QStringLiteral("%1不是本程序的标段数据库，无法打开。\n"
                                  "为免丢失数据，该文件不会被打开或保存。")
                       .arg(shownName),
        QStringLiteral("tables %1 without the mark and without %2").arg(tables.join(u','), own.join(u',')));
}
