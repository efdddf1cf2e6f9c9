#include "reports/memory/TrmGridHeaderData.h"

#include "dataset/TndDataSet.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/tender/TStaffData.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/TReportTable.h"

#include <QRegularExpression>

namespace
{

const TReportField kFields[] = { { "ProjectName", kWide, 50 }, { "DealCode", kWide, 20 }, { "CName", kWide, 50 },
    { "SName", kWide, 50 }, { "PhaseIndex", kWide, 10 }, { "DealName", kWide, 100 }, { "FlowIndex", kInt },
    { "SName_2", kWide, 50 }, { "Deadline", kWide, 255 }, { "DealType", kWide, 50 }, { "PhaseStr", kWide, 10 },
    { "CurTime", kWide, 10 }, { "DeadlineFormat", kWide, 20 }, { "PhaseNo", kWide, 10 }, { "TenderName", kWide, 100 },
    { "RoundText", kWide, 100 }, { "PhaseHead", kWide, 20 }, { "RoundHead", kWide, 110 }, { "FormNo", kWide, 40 } };

} // namespace

TrmGridHeaderData::TrmGridHeaderData()
    : m_table(std::make_unique<TReportTable>(QStringLiteral("cdsGridHeader"), kFields))
{
}

TrmGridHeaderData::~TrmGridHeaderData() = default;

TndDataSet* TrmGridHeaderData::GetDataSet(const TMemoryReportRequest& request)
{
    return request.Tender ? GetDataSet(*request.Tender, request.Gathered) : nullptr;
}

void TrmGridHeaderData::describeGathered(TndRowWriter& row, const TGatheredTenders& gathered)
{
    // The rows came from several tenders: the head names them all, the
    // periods they were read at and their parties, and the round only when
    // every tender was read at that one round (never one tender's round).
    const QString periods = gathered.PeriodsText();
    const QString round = periods.isEmpty() ? QString() : gathered.RoundsText();
    row.Text("TenderName", gathered.NamesText());
    row.Text("DealName", gathered.NamesText());
    row.Text("CName", gathered.ContractorsText());
    row.Text("SName", gathered.SupervisorsText());
    row.Text("PhaseIndex", periods.isEmpty() ? QString() : periods + QStringLiteral(" 期"));
    row.Text("PhaseNo", periods);
    row.Text("PhaseStr", periods);
    row.Text("PhaseHead", periods.isEmpty() ? QString() : QStringLiteral("期数：") + periods);
    row.Text("RoundText", round);
    row.Text("RoundHead", round.isEmpty() ? QString() : QStringLiteral("审核：") + round);
}

TndDataSet* TrmGridHeaderData::GetDataSet(TProjectData& tender, const TGatheredTenders* gathered)
{
    m_table->Reset();
    const TProjProperties& properties = tender.Properties();
    const TContractInfo& contract = properties.Contract();
    const int period = tender.PhaseData().IsConnected() ? tender.PhaseIndex() : 0;
    TReportRowWriter row(*m_table, m_table->Append());
    row.Text("ProjectName", contract.ProjectName);
    row.Text("DealCode", contract.DealIndex);
    row.Text("CName", contract.CName);
    row.Text("SName", contract.SName);
    row.Text("PhaseIndex", PhaseIndexText(period));
    row.Text("DealName", contract.DealName);
    row.Int("FlowIndex", 0);
    row.Text("SName_2", contract.SName_2);
    row.Text("Deadline", properties.Deadline());
    row.Text("DealType", contract.DealType);
    row.Text("PhaseStr", PhaseStrText(period));
    row.Text("CurTime", Today().toString(QStringLiteral("yyyyMM")));
    row.Text("DeadlineFormat", DeadlineYearMonth(properties.Deadline()));
    // The plain number, as the heads of the forms on the tender's tables
    // print it beside "期数：".
    row.Text("PhaseNo", QString::number(period));
    // The form's 合同段 is the tender's name (the contract's name where the
    // tender has none), and the head says which round the figures are.
    row.Text("TenderName", tender.Name().isEmpty() ? contract.DealName : tender.Name());
    const QString round
        = period > 0 ? tender.StaffData().RoundText(period, tender.PhaseData().StageIndex()) : QString();
    row.Text("RoundText", round);
    // The head lines of the period, whole with their labels, so that a form
    // shown without an open period prints nothing there.
    row.Text("PhaseHead", period > 0 ? QStringLiteral("期数：%1").arg(period) : QString());
    row.Text("RoundHead", period > 0 ? QStringLiteral("审核：") + round : QString());
    row.Text("FormNo", FormNoText(contract.DealIndex, kPaymentSummaryCode, period));
    if (gathered)
        describeGathered(row, *gathered);
    return &m_table->DataSet();
}

QString TrmGridHeaderData::FormNoText(const QString& dealIndex, const QString& formCode, int period)
{
    if (period <= 0)
        return {};
    const QString number = formCode + QLatin1Char('-') + PhaseStrText(period);
    return dealIndex.trimmed().isEmpty() ? number : dealIndex.trimmed() + QLatin1Char('-') + number;
}

QString TrmGridHeaderData::DeadlineYearMonth(const QString& deadline)
{
    if (deadline.isEmpty())
        return {};
    static const QRegularExpression separators(QStringLiteral("[- ]"));
    const QStringList parts = deadline.split(separators);
    return parts.size() == 3 ? parts[0] + parts[1] : QString();
}
