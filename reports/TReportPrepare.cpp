#include "reports/TReportPrepare.h"

#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/tender/TProjectData.h"
#include "reports/TrdpBillsGatherData.h"

namespace
{

const QString kRdpPrefix = QStringLiteral("rdp_");

TReportPrepare::GatherRunner tenderGather(TProjectData& tender)
{
    return [&tender](const TGclGatherModel::GatheredEvent& onGathered) {
        TGclGatherModel model(tender);
        model.DealDetails = true;
        model.ChangeDetails = true;
        // The lists of bills hold a priced leaf without a bill code too, so
        // that they close on the ledger's bills.
        model.UncodedLeaves = true;
        model.OnGathered = onGathered;
        model.Execute();
    };
}

} // namespace

TReportPrepare::TReportPrepare(TProjectData& tender)
    : TReportPrepare(tender.GetConnection(), tenderGather(tender))
{
}

TReportPrepare::TReportPrepare(SqlDatabase& db, GatherRunner runner)
    : m_db(db)
    , m_runner(std::move(runner))
{
    dropRdpTables();
}

TReportPrepare::~TReportPrepare()
{
    dropRdpTables();
}

bool TReportPrepare::Prepare(int mode)
{
    return mode == 1 ? prepareBillsGather() : true;
}

bool TReportPrepare::prepareBillsGather()
{
    if (m_prepared)
        return true;
    try {
        buildTables();
        m_prepared = true;
    } catch (const std::exception&) {
        // The templates then find no tables, which their queries report.
        m_prepared = false;
    }
    return m_prepared;
}

// The tables are made and filled in one transaction: a failure anywhere
// leaves none of them.
void TReportPrepare::buildTables()
{
    SqlTransaction transaction(m_db);
    TrdpBillsGatherData::CreateTables(m_db);
    TrdpBillsGatherData writer(m_db);
    writer.BeforeTable = BeforeTable;
    bool gathered = false;
    m_runner(
        [&](const std::vector<TGclNode*>& groups, const std::vector<TLeafXmjNode*>& leafItems, const TGatherNode&) {
            writer.WriteGather(groups, leafItems);
            gathered = true;
        });
    if (!gathered)
        throw EQmError(QStringLiteral("清单汇总没有结果。"));
    transaction.commit();
}

void TReportPrepare::dropRdpTables() noexcept
{
    try {
        SqlTransaction transaction(m_db);
        for (const QString& table : m_db.tableNames()) {
            if (table.startsWith(kRdpPrefix))
                m_db.exec(QStringLiteral("DROP TABLE %1").arg(SqlDatabase::quoteIdentifier(table)));
        }
        transaction.commit();
    } catch (const std::exception&) {
        // Left for the next window, which drops them first.
    }
}
