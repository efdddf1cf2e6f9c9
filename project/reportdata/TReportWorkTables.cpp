/*
 * Rebuilds the P_ tables in the main database, with Write as the one entry point. Write attaches
 * the period copy if there is one, drops the old tables, runs the ledger statements, collects the
 * items outside the bills, copies the period's tables and ends with the one-row P_Period. The SQL
 * comes from static functions that only build text, so PeriodTableNames can read the table names
 * from it without a database. Order matters: the certificate joins read P_Stage and other P_
 * tables made shortly before them.
 */
#include "project/reportdata/TReportWorkTables.h"

#include "platform/SqlDatabase.h"
#include "project/records/LedgerTemplateItems.h"
#include "project/tender/TPhaseData.h"
#include "project/util/RoundUtils.h"

#include <QRegularExpression>
#include <optional>

namespace
{

QString quoted(const QString& name)
{
    return SqlDatabase::quoteIdentifier(name);
}

QString joined(const QStringList& names)
{
    return names.join(QStringLiteral(", "));
}

// The alias makes the name refer to the attached period copy and not to a table of the main
// database.
QString sourceTable(const QString& table)
{
    return TReportWorkTables::PeriodAlias() + QLatin1Char('.') + quoted(table);
}

// One stage copy: the stage columns of a source table, or none of its rows.
QString stageCopy(const QString& target, const QString& source, bool empty)
{
    // The condition 1 = 2 is never true, so an empty copy still gets all stage columns and a
    // template can query it like a filled one.
    return QStringLiteral("CREATE TABLE %1 AS SELECT %2 FROM %3%4")
        .arg(quoted(target), joined(TReportWorkTables::StageColumns()), sourceTable(source),
            empty ? QStringLiteral(" WHERE 1 = 2") : QString());
}

QStringList prefixed(const QString& prefix, const QStringList& columns)
{
    QStringList result;
    for (const QString& column : columns)
        result << prefix + column;
    return result;
}

} // namespace

const QString& TReportWorkTables::PeriodAlias()
{
    static const QString alias = QStringLiteral("rdpphase");
    return alias;
}

const QStringList& TReportWorkTables::StageColumns()
{
    // Flags, formulas, bookmarks and the End and Pre change codes are left out. Each name must
    // exist in every source table that is copied, and insertTotalRow relies on the price columns
    // listed here.
    static const QStringList columns { QStringLiteral("BillsID"), QStringLiteral("DealQuantity"),
        QStringLiteral("DealTotalPrice"), QStringLiteral("QcQuantity"), QStringLiteral("QcTotalPrice"),
        QStringLiteral("QcBGLCode"), QStringLiteral("QcBGLNum"), QStringLiteral("PcQuantity"),
        QStringLiteral("PcTotalPrice"), QStringLiteral("PcBGLCode"), QStringLiteral("PcBGLNum"),
        QStringLiteral("GatherQuantity"), QStringLiteral("GatherTotalPrice"), QStringLiteral("EndDealQuantity"),
        QStringLiteral("EndDealTotalPrice"), QStringLiteral("EndQcQuantity"), QStringLiteral("EndQcTotalPrice"),
        QStringLiteral("EndPcQuantity"), QStringLiteral("EndPcTotalPrice"), QStringLiteral("EndGatherQuantity"),
        QStringLiteral("EndGatherTotalPrice"), QStringLiteral("PreDealQuantity"), QStringLiteral("PreDealTotalPrice"),
        QStringLiteral("PreQcQuantity"), QStringLiteral("PreQcTotalPrice"), QStringLiteral("PrePcQuantity"),
        QStringLiteral("PrePcTotalPrice"), QStringLiteral("PreGatherQuantity"), QStringLiteral("PreGatherTotalPrice") };
    return columns;
}

TReportWorkTables::TReportWorkTables(SqlDatabase& db)
    : m_db(db)
{
}

void TReportWorkTables::DropTablesWithPrefix(const QString& prefix)
{
    for (const QString& table : m_db.tableNames()) {
        if (table.startsWith(prefix, Qt::CaseSensitive))
            m_db.exec(QStringLiteral("DROP TABLE %1").arg(quoted(table)));
    }
}

QStringList TReportWorkTables::LedgerStatements()
{
    // SQL equality is never true for NULL, so a bill with a NULL in one of these four columns
    // matches nothing.
    const QString sameBill = QStringLiteral("B.B_Code = D.B_Code AND B.Name = D.Name AND B.Units = D.Units "
                                            "AND B.Price = D.Price");
    // The reset comes first because the second statement touches only matched bills; others would
    // keep figures from an earlier run. If several contract bills match one ledger bill, one of
    // them supplies the values and they are not added up. The last statement keeps the contract
    // bills for which the left join found no ledger bill.
    return {
        QStringLiteral("UPDATE Bills SET GclDealQuantity = 0, GclDealTotalPrice = 0"),
        QStringLiteral("UPDATE Bills AS B SET GclDealQuantity = D.Quantity, GclDealTotalPrice = D.TotalPrice "
                       "FROM DealBills AS D WHERE %1")
            .arg(sameBill),
        QStringLiteral("CREATE TABLE P_FilterDealBills AS SELECT D.* FROM DealBills AS D INNER JOIN "
                       "(SELECT D.ID FROM DealBills AS D LEFT JOIN Bills AS B ON %1 WHERE B.ID IS NULL) AS R "
                       "ON D.ID = R.ID")
            .arg(sameBill),
    };
}

QStringList TReportWorkTables::StageCopyStatements(int stage, int auditCount)
{
    const QString latest = TPhaseData::GetStageTableName(auditCount);
    QStringList statements { stageCopy(QStringLiteral("P_Stage"), TPhaseData::GetStageTableName(stage), false),
        stageCopy(QStringLiteral("P_Refer"), QStringLiteral("Refer"), false) };
    // All fourteen audit tables are made whatever the period holds. With auditCount 2, P_Audit1
    // and P_Audit2 are filled, and P_Audit3 to P_Audit14 are empty and take their columns from the
    // latest stage.
    for (int round = 1; round <= kAuditTables; ++round) {
        const QString target = QStringLiteral("P_Audit%1").arg(round);
        statements << (round <= auditCount ? stageCopy(target, TPhaseData::GetStageTableName(round), false)
                                           : stageCopy(target, latest, true));
    }
    // P_Reply repeats the latest audit round and is empty while there is none.
    statements << stageCopy(QStringLiteral("P_Reply"), latest, auditCount < 1);
    return statements;
}

const QStringList& TReportWorkTables::PeriodTableNames()
{
    static const QStringList names = [] {
        static const QRegularExpression created(QStringLiteral("^CREATE TABLE \"?([A-Za-z0-9_]+)\"?"));
        QStringList result;
        // The arguments 1, 1 are arbitrary: stage and round count change the sources and columns,
        // never the set of tables made. The quotes in the pattern are optional because stage
        // copies quote their target and the other statements do not.
        for (const QString& statement : StageCopyStatements(1, 1) + CertificateAndPaymentStatements(1, 1))
            if (const QRegularExpressionMatch match = created.match(statement); match.hasMatch())
                result << match.captured(1);
        return result;
    }();
    return names;
}

QStringList TReportWorkTables::CertificateAndPaymentStatements(int stage, int auditCount)
{
    // The viewed stage's columns get fixed names, so a template need not know the stage: for stage
    // 2, TotalPrice2 is read as CurTotalPrice. PhasePay has columns for 0 to 14, so stage and
    // auditCount must lie in that range.
    QStringList payment { QStringLiteral("ID"), QStringLiteral("TotalPrice%1 AS CurTotalPrice").arg(stage),
        QStringLiteral("EndTotalPrice%1 AS EndTotalPrice").arg(stage),
        QStringLiteral("PreTotalPrice%1 AS PreTotalPrice").arg(stage) };
    for (int n = 0; n <= kAuditTables; ++n)
        payment << QStringLiteral("TotalPrice%1").arg(n) << QStringLiteral("EndTotalPrice%1").arg(n)
                << QStringLiteral("PreTotalPrice%1").arg(n);
    // The same three columns again for the latest round, under names ending in _F.
    payment << QStringLiteral("TotalPrice%1 AS TotalPrice_F").arg(auditCount)
            << QStringLiteral("EndTotalPrice%1 AS EndTotalPrice_F").arg(auditCount)
            << QStringLiteral("PreTotalPrice%1 AS PreTotalPrice_F").arg(auditCount);

    const QStringList certificate { QStringLiteral("ID"), QStringLiteral("BillsID"), QStringLiteral("GatherBillsID"),
        QStringLiteral("Code"), QStringLiteral("CertificateCode"), QStringLiteral("BillsCode"),
        QStringLiteral("FormulaMemo"), QStringLiteral("RelaFile"), QStringLiteral("BGLCode"), QStringLiteral("PegName"),
        QStringLiteral("FBFXName"), QStringLiteral("BeginPeg"), QStringLiteral("EndPeg"), QStringLiteral("UnitName"),
        QStringLiteral("DrawingCode") };
    const QStringList stageValues { QStringLiteral("DealQuantity"), QStringLiteral("DealTotalPrice"),
        QStringLiteral("QcQuantity"), QStringLiteral("QcTotalPrice"), QStringLiteral("GatherQuantity"),
        QStringLiteral("GatherTotalPrice") };
    // Six current, six Pre and six End columns, each qualified with the alias of P_Stage in the
    // join below, such as PS.PreDealQuantity.
    const QStringList detailValues = prefixed(QStringLiteral("PS."),
        stageValues + prefixed(QStringLiteral("Pre"), stageValues) + prefixed(QStringLiteral("End"), stageValues));

    // The plain copies P_ZJJL and P_ZJJL_Detail must precede the joins that read them. P_ZJJLBills
    // gives one row for each leaf bill whose LeafXmjParentID is the certificate's BillsID, while
    // P_ZJJL_DetailBills follows the bills named in the detail rows. Both are inner joins, so a
    // bill without a row in P_Stage does not appear.
    return {
        QStringLiteral("CREATE TABLE P_ZJJL AS SELECT %1 FROM %2")
            .arg(joined(certificate), sourceTable(QStringLiteral("ZJJL"))),
        QStringLiteral("CREATE TABLE P_ZJJL_Detail AS SELECT ID, BillsID FROM %1")
            .arg(sourceTable(QStringLiteral("ZJJL_Detail"))),
        QStringLiteral("CREATE TABLE P_ZJJLBills AS SELECT PZ.ID, B.B_Code, B.Name, B.Units, B.Price, "
                       "PS.GatherQuantity AS Quantity, PS.GatherTotalPrice AS TotalPrice "
                       "FROM Bills AS B, P_Stage AS PS, P_ZJJL AS PZ "
                       "WHERE PZ.BillsID = B.LeafXmjParentID AND B.ID = PS.BillsID AND B.IsLeaf = 1"),
        QStringLiteral("CREATE TABLE P_ZJJL_DetailBills AS SELECT PZD.ID, PZD.BillsID, B.Quantity, B.TotalPrice, %1 "
                       "FROM P_ZJJL_Detail AS PZD, P_Stage AS PS, Bills AS B "
                       "WHERE PZD.BillsID = PS.BillsID AND B.ID = PZD.BillsID")
            .arg(joined(detailValues)),
        QStringLiteral("CREATE TABLE P_PhasePay AS SELECT %1 FROM %2")
            .arg(joined(payment), sourceTable(QStringLiteral("PhasePay"))),
        QStringLiteral("CREATE TABLE P_ReportData AS SELECT Flag, SubFlag, SerialNo, Select1, Result1, Result2 FROM %1")
            .arg(sourceTable(QStringLiteral("ReportData"))),
    };
}

void TReportWorkTables::Write(const Period* period)
{
    // The copy is attached before the transaction begins (and detached after
    // it ended), as the database engine requires.
    std::optional<SqlAttachment> attached;
    if (period)
        attached.emplace(m_db, period->plainCopy, PeriodAlias());
    // Declared after the attachment and therefore destroyed before it, so the transaction has
    // ended when the copy is detached, also when an exception leaves the function.
    SqlTransaction transaction(m_db);
    // Must come before any CREATE TABLE, which fails on an existing name. It also removes the
    // period tables of an earlier run when there is no period now.
    DropTablesWithPrefix(QStringLiteral("P_"));
    for (const QString& statement : LedgerStatements())
        m_db.execute(statement);
    writeItemsOutsideBills();
    if (period)
        writePeriodTables(*period);
    // A default Period has phaseIndex 0, which gives the row an empty round text.
    writePeriodHead(period ? *period : Period {});
    transaction.commit();
}

void TReportWorkTables::writeItemsOutsideBills()
{
    m_db.execute(QStringLiteral("CREATE TABLE P_OutsideBills (BillsID INTEGER PRIMARY KEY)"));
    // The ledger's top-level items, and those of them whose leaves are no
    // bills, with everything under them.
    QList<int> outside;
    // An item whose parent is missing from Bills counts as top-level too, so no branch is passed
    // over.
    SqlStatement tops = m_db.prepare(
        QStringLiteral("SELECT ID, Name FROM Bills WHERE ParentID IS NULL OR ParentID NOT IN (SELECT ID FROM Bills)"));
    // The IDs are gathered first, so the inserts start only after the query has been read to its
    // end.
    while (tops.step())
        if (!CountsAsBills(LedgerTemplateItemOf(int(tops.int64(0)), tops.text(1))))
            outside << int(tops.int64(0));
    // The recursion starts with the top item itself: for item 7 with child 8 and grandchild 9 it
    // inserts 7, 8 and 9. UNION drops IDs already found, so it ends even if ParentID values form a
    // loop.
    for (const int top : outside)
        m_db.execute(QStringLiteral("WITH RECURSIVE Under (ID) AS (SELECT ? UNION SELECT B.ID FROM Bills AS B "
                                    "JOIN Under AS U ON B.ParentID = U.ID) "
                                    "INSERT OR IGNORE INTO P_OutsideBills (BillsID) SELECT ID FROM Under"),
            { top });
}

void TReportWorkTables::writePeriodTables(const Period& period)
{
    for (const QString& statement : StageCopyStatements(period.stage, period.auditCount))
        m_db.execute(statement);
    // Needs P_Stage from the copies above.
    insertTotalRow(period.totals);
    for (const QString& statement : CertificateAndPaymentStatements(period.stage, period.auditCount))
        m_db.execute(statement);
}

void TReportWorkTables::insertTotalRow(const StageTotals& totals)
{
    // This -2 is the BillsID of the total row. The twelve totals follow in array order and must
    // match the column list below: index 0 is DealTotalPrice, 4 EndDealTotalPrice, 8
    // PreDealTotalPrice. Columns not listed, such as the quantities, stay NULL.
    QVariantList values { -2 };
    for (const double total : totals)
        values << SafeRoundTo(-2, RoundMode::HalfAwayFromZero, total);
    m_db.execute(QStringLiteral("INSERT INTO P_Stage (BillsID, DealTotalPrice, QcTotalPrice, PcTotalPrice, "
                                "GatherTotalPrice, EndDealTotalPrice, EndQcTotalPrice, EndPcTotalPrice, "
                                "EndGatherTotalPrice, PreDealTotalPrice, PreQcTotalPrice, PrePcTotalPrice, "
                                "PreGatherTotalPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        values);
}

void TReportWorkTables::writePeriodHead(const Period& period)
{
    // Without a period the text is empty, and stage 0 keeps this one. Stage 2 gives 第2审, or 第2审（X）
    // when Staff names company X for that period and stage.
    QString round = period.phaseIndex > 0 ? QStringLiteral("原报") : QString();
    if (period.phaseIndex > 0 && period.stage > 0) {
        round = QStringLiteral("第%1审").arg(period.stage);
        const std::optional<QVariant> company
            = m_db.scalar(QStringLiteral("SELECT Company FROM Staff WHERE PhaseID = ? AND StageID = ?"),
                { period.phaseIndex, period.stage });
        // A missing row, a NULL and a blank name all leave the round without brackets.
        if (company && !company->toString().trimmed().isEmpty())
            round += QStringLiteral("（%1）").arg(company->toString().trimmed());
    }
    m_db.execute(QStringLiteral("CREATE TABLE P_Period (PhaseIndex INTEGER, TenderName TEXT, StageIndex INTEGER, "
                                "RoundText TEXT)"));
    m_db.execute(
        QStringLiteral("INSERT INTO P_Period (PhaseIndex, TenderName, StageIndex, RoundText) VALUES (?, ?, ?, ?)"),
        { period.phaseIndex, period.tenderName, period.stage, round });
}
