/*
 * Answers the project gather's calls from data a test fills in, so no tender files are needed. The
 * opener finds a tender's data by ID and makes a fake tender on it, which hands out bills, periods
 * and properties. Openings, closings and requests for periods are counted in counters shared by
 * the tenders of one set, where a test can read them afterwards.
 */
#include "tests/gather/project/FakeGatherTender.h"

#include "platform/QmError.h"

TGatherBillsRow bills(
    int id, const QString& code, const QString& bCode, const QString& name, double price, double quantity)
{
    TGatherBillsRow row;
    row.ID = id;
    row.Code = code;
    row.B_Code = bCode;
    row.Name = name;
    row.Price = price;
    row.Compile[TCompileCalc::Total] = { quantity, price * quantity };
    return row;
}

FakeBills node(TGatherBillsRow row, std::vector<FakeBills> children)
{
    return { std::move(row), std::move(children) };
}

// A bill without an entry gives no value at all, which a caller can tell from an entry holding
// zeros.
std::optional<TGatherStageValues> FakePeriod::StageValues(int id) const
{
    const auto found = stage.find(id);
    return found == stage.end() ? std::nullopt : std::optional(found->second);
}

std::optional<TGatherPayValues> FakePeriod::PayValues(int id) const
{
    const auto found = pay.find(id);
    return found == pay.end() ? std::nullopt : std::optional(found->second);
}

FakeGatherTender::FakeGatherTender(const FakeTenderData& data, FakeCounters& counters)
    : m_data(data)
    , m_counters(counters)
{
    ++m_counters.opened;
}

FakeGatherTender::~FakeGatherTender()
{
    ++m_counters.freed;
}

namespace
{
// Visits a row before its children and passes on what the visit returned as their parent. The row
// is copied because IsLeaf is set here from the children, whatever the test put in it.
void walk(const std::vector<FakeBills>& nodes, const IProjGatherTender::BillsVisit& visit, void* parent)
{
    for (const FakeBills& item : nodes) {
        TGatherBillsRow row = item.row;
        row.IsLeaf = item.children.empty();
        walk(item.children, visit, visit(row, parent));
    }
}
} // namespace

void FakeGatherTender::WalkBills(const BillsVisit& visit, void* parent)
{
    walk(m_data.top, visit, parent);
}

const IGatherPeriod* FakeGatherTender::OpenPeriod()
{
    // Goes through Period, so opening the connected period counts as a request and throws if it
    // has no data.
    return m_data.openPeriod > 0 ? Period(m_data.openPeriod) : nullptr;
}

const IGatherPeriod* FakeGatherTender::Period(int n)
{
    if (n < 1)
        return nullptr;
    // Counted before the lookup, so a request that fails is counted too; numbers below 1 are not.
    ++m_counters.periodsAsked[n];
    const auto found = m_data.periods.find(n);
    if (found == m_data.periods.end())
        throw EQmError(QStringLiteral("计量期文件不存在"));
    return &found->second;
}

std::function<std::unique_ptr<IProjGatherTender>(const TGatherProjInfo&)> FakeTenderSet::opener()
{
    // The opener refers to this set, and the tenders it makes refer to its data and counters, so
    // the set must outlive them and stay where it is.
    return [this](const TGatherProjInfo& info) -> std::unique_ptr<IProjGatherTender> {
        const auto found = tenders.find(info.ID);
        // Thrown before a tender is made, so a failed opening changes neither counter.
        if (found == tenders.end())
            throw EQmError(QStringLiteral("标段文件已损坏"));
        return std::make_unique<FakeGatherTender>(found->second, counters);
    };
}

TGatherProjInfo entry(int id, const QString& name, int projType)
{
    TGatherProjInfo info;
    info.ID = id;
    info.Name = name;
    info.FileName = name + QStringLiteral(".dat");
    // Fixed for each entry and independent of the phaseCount in the tender's data.
    info.PhaseCount = 3;
    info.ProjType = projType;
    return info;
}
