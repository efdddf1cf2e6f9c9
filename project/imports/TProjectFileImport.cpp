/*
 * Replaces four tables of an open tender's database with those from another tender's file, in
 * three static steps. CheckSource opens the plain copy read-only and refuses an unsuitable one,
 * UpgradeSource changes the copy's schema, and CopyTables attaches it to the target and copies
 * with SQL. They have to run in that order: the copies name columns that an older file may gain
 * only through the upgrade.
 */
#include "project/imports/TProjectFileImport.h"

#include "platform/SqlDatabase.h"
#include "project/storage/EmptyDatabase.h"
#include "project/storage/TUpdateDB.h"

#include <QStringList>

namespace
{

// Goes into the SQL unquoted, so it has to stay a plain identifier.
const QString kSource = QStringLiteral("importsrc");

// The Bills columns a ledger brings along; every other column takes its
// default and is derived again by the ledger calculation.
const char* const kBillsColumns[] = { "ID", "ParentID", "NextSiblingID", "Code", "B_Code", "Name", "Units", "Alias",
    "Price", "NewPrice", "OrgQuantity", "OrgTotalPrice", "MisQuantity", "MisTotalPrice", "OthQuantity", "OthTotalPrice",
    "CalcType", "IsGatherZJJL", "DgnQuantity1", "DgnQuantity2", "Peg", "DrawingCode", "MemoStr", "HasBookMark",
    "MarkMemo", "ApprovalCode" };
const char* const kDealBillsColumns[] = { "ID", "B_Code", "Name", "Units", "Price", "Quantity", "TotalPrice" };
const char* const kDealPaymentColumns[]
    = { "ID", "Name", "CalcType", "IsMinus", "Formula", "StartedPrice", "SFormula", "RangePrice", "RFormula" };
const char* const kPropertyColumns[] = { "ID", "Name", "PropValue" };
// The properties that belong to the receiving tender's own state.
const char* const kKeptProperties[]
    = { "PHASECOUNT", "UNLOCKINFOPASSWORD", "AUDITSTATUS", "FINALAUDITCOUNT", "AUDITCOMPANY", "UPDATEFLAG" };

template <size_t N> QString columnList(const char* const (&columns)[N])
{
    QStringList names;
    for (const char* column : columns)
        names << QString::fromLatin1(column);
    return names.join(QStringLiteral(", "));
}

// One column list serves both sides of the INSERT, so the two tables may order their columns
// differently. For DealBills the text reads INSERT INTO DealBills (ID, B_Code, ...) SELECT ID,
// B_Code, ... FROM importsrc.DealBills, with the table name quoted. A where text brings its own
// leading space.
template <size_t N>
void copyTable(SqlDatabase& db, const char* table, const char* const (&columns)[N], const QString& where = {},
    const QVariantList& params = {})
{
    const QString name = SqlDatabase::quoteIdentifier(QString::fromLatin1(table));
    const QString list = columnList(columns);
    db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3.%1%4").arg(name, list, kSource, where), params);
}

} // namespace

void TProjectFileImport::CheckSource(const QString& plainSource, const QString& shownName)
{
    const QString message = QStringLiteral("%1已损坏或不是标段的主数据库，未导入任何数据。").arg(shownName);
    QString detail;
    // Each way to fail only fills detail. The one throw stands after the catch, so it is not
    // caught here and the user reads the same message either way.
    try {
        SqlDatabase source = SqlDatabase::open(plainSource, SqlDatabase::Mode::ReadOnly);
        // A database without tables is damaged, or new and holds no ledger:
        // either way its import would empty the open tender's ledger.
        if (!CheckTenderDatabase(source, TenderDatabaseKind::Main, shownName)
            && source.hasTable(QStringLiteral("Bills")) && source.hasTable(QStringLiteral("ProjProperties")))
            return;
        detail = QStringLiteral("no Bills or ProjProperties table");
    } catch (const EQmError& error) {
        detail = error.userMessage() + QLatin1Char(' ') + error.detail();
    }
    throw EQmError(message, detail);
}

void TProjectFileImport::UpgradeSource(const QString& plainSource)
{
    SqlDatabase source = SqlDatabase::open(plainSource, SqlDatabase::Mode::ReadWrite);
    if (!TUpdateProjectDB().UpdateConnection(source))
        throw EQmError(QStringLiteral("导入的标段文件无法升级，未导入任何数据。"), plainSource);
}

void TProjectFileImport::CopyTables(SqlDatabase& target, const QString& plainSource, const CopyHook& afterCopy)
{
    // Declared before the transaction and so destroyed after it: SQLite cannot detach a database
    // while a transaction on it is open.
    const SqlAttachment source(target, plainSource, kSource);
    SqlTransaction transaction(target);
    for (const char* table : { "Bills", "DealBills", "ProjProperties", "DealPayment" })
        target.execute(QStringLiteral("DELETE FROM %1").arg(SqlDatabase::quoteIdentifier(QString::fromLatin1(table))));
    const auto copied = [&](const char* table) {
        if (afterCopy)
            afterCopy(QString::fromLatin1(table));
    };
    copyTable(target, "Bills", kBillsColumns);
    copied("Bills");
    copyTable(target, "DealBills", kDealBillsColumns);
    copied("DealBills");
    copyTable(target, "DealPayment", kDealPaymentColumns);
    copied("DealPayment");
    // One question mark per name keeps placeholders and bound values in step: six names, six of
    // each. A row whose Name is null is not copied either, because NOT IN yields null for it.
    QStringList marks;
    QVariantList kept;
    for (const char* name : kKeptProperties) {
        marks << QStringLiteral("?");
        kept << QString::fromLatin1(name);
    }
    // Names compare ignoring letter case, as the column is declared.
    copyTable(target, "ProjProperties", kPropertyColumns,
        QStringLiteral(" WHERE Name NOT IN (%1)").arg(marks.join(QStringLiteral(", "))), kept);
    copied("ProjProperties");
    transaction.commit();
}
