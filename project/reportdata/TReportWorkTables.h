#pragma once

#include <QString>
#include <QStringList>
#include <array>

class SqlDatabase;

// The work tables that report templates read from a tender's working main
// database, all named "P_…" and made again at each preparation: copies of
// the viewed period's stage tables, certificates, payment items and
// auditors' opinions (which live in the period database), the total row of
// the viewed stage, the certificates joined with the ledger, and the
// contract bills that no ledger bill matches. The ledger's columns
// GclDealQuantity and GclDealTotalPrice are rewritten with them.
class TReportWorkTables
{
public:
    // The highest audit round the tables provide for (P_Audit1 .. P_Audit14).
    static constexpr int kAuditTables = 14;
    // The alias under which the plain copy of the period database is
    // attached while its tables are copied.
    static const QString& PeriodAlias();

    // The twelve totals of the viewed stage in the order of the total row:
    // current, end and previous, each as contract, quantity change,
    // unit-price change and gather.
    using StageTotals = std::array<double, 12>;

    // The viewed period as the tables take it: a plain copy of its database,
    // the viewed stage, the period's audit rounds (the latest stage) and the
    // totals of the viewed stage.
    struct Period {
        QString plainCopy;
        int phaseIndex = 0;
        QString tenderName;
        int stage = 0;
        int auditCount = 0;
        StageTotals totals {};
    };

    explicit TReportWorkTables(SqlDatabase& db);

    // Drops every table whose name begins with the prefix (letter case
    // counts: "P_x" goes, "p_x" stays).
    void DropTablesWithPrefix(const QString& prefix);
    // In one transaction: drops the "P_" tables; writes GclDealQuantity and
    // GclDealTotalPrice of every bill from the contract bill of equal
    // B_Code, Name, Units and Price (0 without one) and P_FilterDealBills,
    // the contract bills no ledger bill matches; P_OutsideBills, the
    // ledger's items and leaves that are no bills (BillsID: every node under
    // a top-level item whose leaves CountsAsBills does not count, 7-2, the
    // claims, the employer's claims …), which the certificates never print
    // as lines of theirs; then, with a period, its
    // tables from the plain copy, which is attached with a bound path while
    // they are made. The total row of P_Stage holds the totals rounded to
    // two decimals. P_Period is the one row the heads of the forms read: the
    // viewed period's number (PhaseIndex), the tender's name (TenderName, the
    // form's 合同段), its stage (StageIndex) and the
    // round the figures are (RoundText: "原报", or "第n审" and the round's
    // company from Staff); without a period it holds period 0 and no round.
    // On an error nothing of it is kept.
    void Write(const Period* period);

    // The statements of the two steps in the order they run (the period's
    // with the copy attached as PeriodAlias()); the total row is inserted
    // with bound values after the stage copies.
    static QStringList LedgerStatements();
    static QStringList StageCopyStatements(int stage, int auditCount);
    static QStringList CertificateAndPaymentStatements(int stage, int auditCount);
    // The tables only a viewed period gives (its stage copies, certificates,
    // payment items and opinions), read off the statements that make them:
    // a tender without a period has none of them.
    static const QStringList& PeriodTableNames();
    // The stage columns every P_ stage copy holds, in order.
    static const QStringList& StageColumns();

private:
    void writeItemsOutsideBills();
    void writePeriodTables(const Period& period);
    void insertTotalRow(const StageTotals& totals);
    void writePeriodHead(const Period& period);

    SqlDatabase& m_db;
};
