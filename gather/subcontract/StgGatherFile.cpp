/*
 * Saves a gather result as a one-table database file and loads such a file again. Both directions
 * pass through prepareTable and columnList, so the column definitions given by the caller fix the
 * table's layout and the order of values in each row. Writing fills, closes, reopens and counts a
 * working copy before the target is touched, so an error up to that point leaves the old target as
 * it was. GatherFigure is a separate step for callers that need a loaded value as a checked
 * number.
 */
#include "gather/subcontract/StgGatherFile.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TQvUpdater.h"
#include "project/util/AppPaths.h"
#include "project/util/UtilityLib.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cmath>
#include <optional>

namespace
{

const QString kTable = QStringLiteral("Bills");

void prepareTable(SqlDatabase& db, TQvFieldDefs defs)
{
    // Runs on the empty template when writing and on a copy of the given file when reading, so
    // that the statements that follow can name each column of defs.
    TQvUpdater updater;
    updater.Prepare(db);
    updater.SetAlterAllColumns(true);
    updater.AddTable(kTable, defs);
    if (!updater.Execute())
        throw EQmError(QStringLiteral("无法建立分包汇总文件的数据表。"), db.path());
}

// Shared by the INSERT and the SELECT, which is why position c in either one is the c-th entry of
// defs.
QString columnList(TQvFieldDefs defs)
{
    QStringList names;
    for (const TQvFieldDef& def : defs)
        names << SqlDatabase::quoteIdentifier(def.Name());
    return names.join(QStringLiteral(", "));
}

QVariant valueFor(const TndDataRecord* record, const TQvFieldDef& def)
{
    // The record must not be null. A field that is missing or empty yields an invalid QVariant,
    // not 0 or "", so "no value" stays distinct from zero in the file.
    const TndValue* value = record->ValueByName(def.Name());
    if (!value || value->IsNull())
        return {};
    switch (def.dataType) {
    case JetType::Bit:
        return value->AsBoolean();
    case JetType::Integer:
        return value->AsInteger();
    case JetType::Double:
        return value->AsFloat();
    // Column types other than the three above are stored as text.
    default:
        return value->AsString();
    }
}

void insertRows(SqlDatabase& db, TQvFieldDefs defs, const TndDataSet& rows)
{
    QStringList marks;
    for (size_t i = 0; i < defs.size(); ++i)
        marks << QStringLiteral("?");
    // Commit is reached only after each row has been inserted; an exception on the way skips it.
    SqlTransaction transaction(db);
    SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(kTable, columnList(defs), marks.join(QStringLiteral(", "))));
    for (int i = 0; i < rows.RecordCount(); ++i) {
        QVariantList values;
        for (const TQvFieldDef& def : defs)
            values << valueFor(rows.Records(i), def);
        insert.bindAll(values);
        insert.execute();
        insert.reset();
    }
    transaction.commit();
}

int rowCount(SqlDatabase& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kTable)).value_or(0).toInt();
}

} // namespace

namespace stg
{

void WriteGatherFile(const QString& target, TQvFieldDefs defs, const TndDataSet& rows)
{
    // Declared before the connections, so the guard is destroyed after they have closed.
    TempFileGuard work(makePrivateTempFileName());
    copyFileReplacing(GetBaseDatPath(), work.path());
    {
        // The block ends the connection before the file is opened again for the check and later
        // copied.
        SqlDatabase db = SqlDatabase::open(work.path(), SqlDatabase::Mode::ReadWrite);
        prepareTable(db, defs);
        insertRows(db, defs, rows);
    }
    // The finished copy is read back before it takes the target's place.
    {
        SqlDatabase proof = SqlDatabase::open(work.path(), SqlDatabase::Mode::ReadOnly);
        // Zero records are valid: the counts then match at 0 and a file with an empty table is
        // saved.
        if (rowCount(proof) != rows.RecordCount())
            throw EQmError(QStringLiteral("分包汇总文件写入不完整，未保存。"), target);
    }
    copyFileReplacing(work.path(), target, FileDurability::Durable);
}

std::vector<QVariantList> ReadGatherFile(const QString& file, TQvFieldDefs defs)
{
    if (!QFile::exists(file))
        throw EQmError(QStringLiteral("文件[%1]不存在。").arg(file));
    TempFileGuard work(makePrivateTempFileName());
    copyFileReplacing(file, work.path());
    // Opened for writing because prepareTable may change the table; only the working copy is
    // affected.
    SqlDatabase db = SqlDatabase::open(work.path(), SqlDatabase::Mode::ReadWrite);
    // Must come before prepareTable, which would add the missing table and make an unrelated
    // database look like a gather file without rows.
    if (!db.hasTable(kTable))
        throw EQmError(QStringLiteral("文件[%1]不是分包汇总文件。").arg(file));
    prepareTable(db, defs);
    std::vector<QVariantList> rows;
    // Sorting by rowid returns the rows in the file's own order, which the row numbers in
    // GatherFigure's messages refer to.
    SqlStatement select = db.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columnList(defs), kTable));
    while (select.step()) {
        QVariantList values;
        for (int c = 0; c < int(defs.size()); ++c)
            values << select.value(c);
        rows.push_back(std::move(values));
    }
    return rows;
}

double GatherFigure(const QVariant& value, const QString& file, int row, const QString& column)
{
    if (value.isNull())
        return 0;
    std::optional<double> number;
    // Text goes through ParseNumberText after trimming; other types use QVariant's own conversion.
    // In both cases number stays empty on failure.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        number = ParseNumberText(value.toString().trimmed());
    } else {
        bool ok = false;
        const double x = value.toDouble(&ok);
        if (ok)
            number = x;
    }
    const QString where
        = QStringLiteral("分包汇总文件“%1”第%2行的%3").arg(QFileInfo(file).fileName()).arg(row).arg(column);
    // This test has to precede the finite check, which reads *number. That second check turns away
    // NaN as well as infinity.
    if (!number)
        throw EQmError(QStringLiteral("%1“%2”不是数字，未导入任何数据。").arg(where, value.toString()),
            QStringLiteral("%1 row %2: %3 is no number").arg(file).arg(row).arg(column));
    // Infinity would become nothing at the next save.
    if (!std::isfinite(*number))
        throw EQmError(QStringLiteral("%1“%2”超出允许范围，未导入任何数据。").arg(where, value.toString()),
            QStringLiteral("%1 row %2: %3 is not finite").arg(file).arg(row).arg(column));
    return *number;
}

} // namespace stg
