/*
 * Moves a template's audit choices between memory, where they are a list of approver indexes by
 * position, and their database rows. List index i is stored as SerialNo i + 1. The item texts keep
 * the order of the approver list, so an item's row is the index to load or save.
 */
#include "reports/TAuditSelections.h"

#include "platform/SqlDatabase.h"
#include "project/tender/TCheckers.h"

QStringList ApproverItems(const TCheckers& checkers)
{
    QStringList items;
    for (int i = 0; i < checkers.GetCount(); ++i) {
        const TChecker* checker = checkers.GetChecker(i);
        if (checker->Role().isEmpty())
            items.append(checker->Name());
        else
            items.append(QStringLiteral("%1[%2]").arg(checker->Name(), -10).arg(checker->Role()));
    }
    return items;
}

QList<int> LoadAuditSelections(SqlDatabase& mainDb, int flag, int subFlag, int count)
{
    QList<int> choices(count, -1);
    if (!mainDb.hasTable(QStringLiteral("P_ReportData")))
        return choices;
    SqlStatement query = mainDb.prepare(QStringLiteral(
        "Select SerialNo, Select1 From P_ReportData Where (Flag = ?) and (SubFlag = ?) Order By SerialNo"));
    query.bind(1, flag).bind(2, subFlag);
    while (query.step()) {
        const qint64 serial = query.int64(0);
        // With a count of 3, a SerialNo of 4 is skipped and the write below stays inside the list.
        if (serial < 1 || serial > count)
            continue;
        bool isNumber = false;
        const int index = query.text(1).trimmed().toInt(&isNumber);
        choices[int(serial - 1)] = isNumber ? index : -1;
    }
    return choices;
}

void SaveAuditSelections(
    SqlDatabase& db, const QString& table, int flag, int subFlag, const QList<int>& choices, const TCheckers& checkers)
{
    const QString name = SqlDatabase::quoteIdentifier(table);
    SqlTransaction transaction(db);
    // Deleting first also removes the surplus rows of an earlier, longer list of positions.
    db.execute(QStringLiteral("Delete From %1 Where (Flag = ?) and (SubFlag = ?)").arg(name), { flag, subFlag });
    SqlStatement insert = db.prepare(
        QStringLiteral("Insert Into %1 (Flag, SubFlag, SerialNo, Select1, Result1, Result2) Values (?, ?, ?, ?, ?, ?)")
            .arg(name));
    for (int i = 0; i < choices.size(); ++i) {
        // The lookup decides the row: on null, "-1" is stored whatever number the choice held.
        const TChecker* checker = checkers.GetChecker(choices[i]);
        insert.bindAll({ flag, subFlag, i + 1, checker ? QString::number(choices[i]) : QStringLiteral("-1"),
            checker ? checker->Opinion() : QString(), checker ? checker->Name() : QString() });
        insert.execute();
    }
    transaction.commit();
}
