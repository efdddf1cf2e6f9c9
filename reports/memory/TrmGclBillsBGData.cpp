#include "reports/memory/TrmGclBillsBGData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "measure/ledger/TBillsData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "project/util/TextUtils.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportStageValues.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <QHash>
#include <array>
#include <deque>
#include <tuple>
#include <utility>

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "B_Code", kText, 50 }, { "IndexCode", kText, 20 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
    { "Price", kFloat }, { "NewPrice", kFloat }, { "DealQuantity", kFloat }, { "DealTotalPrice", kFloat },
    { "Quantity", kFloat }, { "TotalPrice", kFloat },
    { "CurDealQuantity", kFloat }, { "CurDealTotalPrice", kFloat }, { "CurQcQuantity", kFloat },
    { "CurQcTotalPrice", kFloat }, { "CurPcQuantity", kFloat }, { "CurPcTotalPrice", kFloat },
    { "CurGatherQuantity", kFloat }, { "CurGatherTotalPrice", kFloat },
    { "CurQcBGLCode", kWide, 200 }, { "CurPcBGLCode", kWide, 200 },
    { "EndDealQuantity", kFloat }, { "EndDealTotalPrice", kFloat }, { "EndQcQuantity", kFloat },
    { "EndQcTotalPrice", kFloat }, { "EndPcQuantity", kFloat }, { "EndPcTotalPrice", kFloat },
    { "EndGatherQuantity", kFloat }, { "EndGatherTotalPrice", kFloat },
    { "EndQcBGLCode", kWide, 200 }, { "EndPcBGLCode", kWide, 200 },
    { "AddDealQuantity", kFloat }, { "AddDealTotalPrice", kFloat }, { "AddQcQuantity", kFloat },
    { "AddQcTotalPrice", kFloat }, { "AddPcQuantity", kFloat }, { "AddPcTotalPrice", kFloat },
    { "AddGatherQuantity", kFloat }, { "AddGatherTotalPrice", kFloat },
    { "AddQcBGLCode", kWide, 200 }, { "AddPcBGLCode", kWide, 200 },
    { "SerialNo", kInt },
    { "CurGatherBGLCode", kWide, 400 }, { "EndGatherBGLCode", kWide, 400 },
};
const std::array<const char*, 8> kCurFields = { "CurDealQuantity", "CurDealTotalPrice", "CurQcQuantity",
    "CurQcTotalPrice", "CurPcQuantity", "CurPcTotalPrice", "CurGatherQuantity", "CurGatherTotalPrice" };
const std::array<const char*, 8> kAddFields = { "AddDealQuantity", "AddDealTotalPrice", "AddQcQuantity",
    "AddQcTotalPrice", "AddPcQuantity", "AddPcTotalPrice", "AddGatherQuantity", "AddGatherTotalPrice" };
// clang-format on

// The IndexCode field holds 20 characters: the rows sort by those.
constexpr int kIndexCodeSize = 20;
// The key of a priced leaf without a bill code: such leaves follow the coded
// bills, in ledger order (every code's key sorts before it).
const QString kCodelessIndexCode = QStringLiteral("~");

// The sort key of a row of a bill code.
QString indexCodeOf(const QString& bCode)
{
    return bCode.isEmpty() ? kCodelessIndexCode : MakeCodeSortKey(bCode).left(kIndexCodeSize);
}

// Whether a leaf is a bill of the lists: one with a bill code, or a priced
// or measured leaf of the user's without one (a lump sum typed without a
// code), which is paid like any bill and so listed on a row of its own, as
// the bills payment statement lists it. The ledger template's own leaves
// (price adjustment, claims, provisional sums) are no bills.
bool isListedBill(const TBillsRecord& bills, int nodeID, const TReportStageValues& stage)
{
    if (!TextOf(bills.B_Code()).isEmpty())
        return true;
    if (nodeID < TBillsData::kFirstFreeID)
        return false;
    constexpr size_t gather = TReportStageValues::kAmountCount - 1; // GatherTotalPrice
    return FloatOf(bills.TotalPrice()) != 0 || stage.Cur[gather] != 0 || stage.End[gather] != 0;
}

// The group of a leaf: by code, name, unit and exact price; a leaf without
// a code stands alone.
QString groupKeyOf(const TBillsRecord& bills, int nodeID)
{
    const QString bCode = TextOf(bills.B_Code());
    if (bCode.isEmpty())
        return QStringLiteral("\x1e%1").arg(nodeID);
    return ExactGroupKey(bCode, TextOf(bills.Name()), TextOf(bills.Units()), FloatOf(bills.Price()));
}

// The ledger quantity and amount of every group of the tree's leaves: a
// list's 台账 columns show a bill's whole ledger figure, also where its
// filter keeps only some of the bill's leaves.
QHash<QString, std::pair<double, double>> wholeLedgerFigures(const TndIDTree& tree)
{
    QHash<QString, std::pair<double, double>> figures;
    ForEachLeaf(tree, [&](TndIDTreeNode* node) {
        if (const TBillsRecord* bills = BillsRecordOf(node)) {
            std::pair<double, double>& sum = figures[groupKeyOf(*bills, node->ID())];
            sum.first += FloatOf(bills->Quantity());
            sum.second += FloatOf(bills->TotalPrice());
        }
    });
    return figures;
}

// The values one row carries besides its key.
struct RowValues {
    QString B_Code, IndexCode, Name, Units;
    double Price = 0, NewPrice = 0;
    bool HasDeal = false;
    double DealQuantity = 0, DealTotalPrice = 0;
    double Quantity = 0, TotalPrice = 0;
    std::array<double, 8> Cur {}, End {}, Add {};
    QString CurQc, CurPc, EndQc, EndPc, AddQc, AddPc;
};

std::array<double, 8> addValuesOf(const TBillsRecord& bills)
{
    return { FloatOf(bills.AddDealQuantity()), FloatOf(bills.AddDealTotalPrice()), FloatOf(bills.AddQcQuantity()),
        FloatOf(bills.AddQcTotalPrice()), FloatOf(bills.AddPcQuantity()), FloatOf(bills.AddPcTotalPrice()),
        FloatOf(bills.AddGatherQuantity()), FloatOf(bills.AddGatherTotalPrice()) };
}

// A leaf's own values: its ledger record and its stage values.
RowValues leafValues(const TBillsRecord& bills, const TReportStageValues& stage)
{
    RowValues row;
    row.B_Code = TextOf(bills.B_Code());
    row.IndexCode = indexCodeOf(row.B_Code);
    row.Name = TextOf(bills.Name());
    row.Units = TextOf(bills.Units());
    row.Price = FloatOf(bills.Price());
    row.NewPrice = FloatOf(bills.NewPrice());
    row.Quantity = FloatOf(bills.Quantity());
    row.TotalPrice = FloatOf(bills.TotalPrice());
    row.Cur = stage.Cur;
    row.End = stage.End;
    row.Add = addValuesOf(bills);
    row.CurQc = stage.QcBGLCode;
    row.CurPc = stage.PcBGLCode;
    row.EndQc = stage.EndQcBGLCode;
    row.EndPc = stage.EndPcBGLCode;
    row.AddQc = TextOf(bills.AddQcBGLCode());
    row.AddPc = TextOf(bills.AddPcBGLCode());
    return row;
}

void writeRow(TReportTable& table, const RowValues& v, int serialNo)
{
    TReportRowWriter row(table, table.Append());
    row.Text("B_Code", v.B_Code);
    row.Text("IndexCode", v.IndexCode);
    row.Text("Name", v.Name);
    row.Text("Units", v.Units);
    row.Float("Price", v.Price);
    row.Float("NewPrice", v.NewPrice);
    if (v.HasDeal) {
        row.Float("DealQuantity", v.DealQuantity);
        row.Float("DealTotalPrice", v.DealTotalPrice);
    }
    row.Float("Quantity", v.Quantity);
    row.Float("TotalPrice", v.TotalPrice);
    for (size_t i = 0; i < 8; ++i) {
        row.Float(kCurFields[i], v.Cur[i]);
        row.Float(TReportStageValues::EndColumns()[i], v.End[i]);
        row.Float(kAddFields[i], v.Add[i]);
    }
    row.Text("CurQcBGLCode", v.CurQc);
    row.Text("CurPcBGLCode", v.CurPc);
    row.Text("EndQcBGLCode", v.EndQc);
    row.Text("EndPcBGLCode", v.EndPc);
    row.Text("AddQcBGLCode", v.AddQc);
    row.Text("AddPcBGLCode", v.AddPc);
    // The completion is the contract measure plus both kinds of change: it
    // draws on the quantity and the unit-price orders, each named once.
    row.Text("CurGatherBGLCode", MergeSemicolonList(v.CurQc, v.CurPc));
    row.Text("EndGatherBGLCode", MergeSemicolonList(v.EndQc, v.EndPc));
    if (serialNo > 0)
        row.Int("SerialNo", serialNo);
}

// Merges a leaf's change-order list into the group's; most leaves have none.
void mergeInto(QString& list, const QString& add)
{
    if (!add.isEmpty())
        list = MergeSemicolonList(list, add);
}

template <size_t N> void addInto(std::array<double, N>& sum, const std::array<double, N>& values)
{
    for (size_t i = 0; i < N; ++i)
        sum[i] += values[i];
}

} // namespace

// The groups of one call, in the order their first leaf was met.
class TrmGclBillsBGData::Groups
{
public:
    RowValues& groupOf(const QString& key, const TBillsRecord& bills)
    {
        const auto found = m_byKey.constFind(key);
        if (found != m_byKey.constEnd())
            return *found.value();
        RowValues& group = m_groups.emplace_back();
        group.B_Code = TextOf(bills.B_Code());
        group.IndexCode = indexCodeOf(group.B_Code);
        group.Name = TextOf(bills.Name());
        group.Units = TextOf(bills.Units());
        group.Price = FloatOf(bills.Price());
        group.NewPrice = FloatOf(bills.NewPrice());
        m_byKey.insert(key, &group);
        return group;
    }
    std::vector<const RowValues*> inIndexOrder() const
    {
        std::vector<const RowValues*> rows;
        rows.reserve(m_groups.size());
        for (const RowValues& group : m_groups)
            rows.push_back(&group);
        SortByTextKey(rows, [](const RowValues* row) -> const QString& { return row->IndexCode; });
        return rows;
    }

private:
    std::deque<RowValues> m_groups; // stays put while groups are added
    QHash<QString, RowValues*> m_byKey;
};

TrmGclBillsBGData::TrmGclBillsBGData()
    : m_table(std::make_unique<TReportTable>(QStringLiteral("cdsBills"), kFields))
{
    m_table->SetIndexFieldNames(QStringLiteral("IndexCode"));
}

TrmGclBillsBGData::~TrmGclBillsBGData() = default;

TndDataSet* TrmGclBillsBGData::GetDataSet(const TMemoryReportRequest& request)
{
    if (!request.Tender)
        return nullptr;
    return GetDataSet(*request.Tender, request.Args.value(0, 3), request.Args.value(1, 0));
}

TndDataSet* TrmGclBillsBGData::GetDataSet(TProjectData& tender, int filter, int perPeriod)
{
    m_table->Reset();
    TndDataSet::ControlsGuard controls(m_table->DataSet());
    try {
        TndDataSet::UpdateGuard update(m_table->DataSet());
        if (perPeriod == 0)
            fillGrouped(tender, filter);
        else if (perPeriod == 1)
            fillPerPeriod(tender, filter);
    } catch (...) {
        // No report is drawn from part of the data.
        m_table->Reset();
        throw;
    }
    if (perPeriod == 0)
        m_table->SetIndexFieldNames(QStringLiteral("IndexCode"));
    else if (perPeriod == 1)
        m_table->SetIndexFieldNames(QStringLiteral("SerialNo;IndexCode"));
    return &m_table->DataSet();
}

void TrmGclBillsBGData::fillGrouped(TProjectData& tender, int filter)
{
    const TMeasureBillsIDTree* tree = MeasureTreeOf(tender);
    if (!tree || !ViewedStageOf(tender))
        return; // no leaf has a stage record
    const TDealBillsData* deal = DealBillsOf(tender);
    const bool hasPeriods = tender.PhaseCount() > 0;
    Groups groups;
    QHash<QString, TReportDealPair> dealByCode;
    const QHash<QString, std::pair<double, double>> ledger = wholeLedgerFigures(*tree);
    ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
        const TBillsRecord* bills = BillsRecordOf(node);
        const TStageRecord* record = static_cast<TMeasureBillsIDTreeNode*>(node)->StageRecord();
        if (!bills || !record || !TReportStageValues::RecordPassesFilter(*record, filter))
            return;
        const TReportStageValues stage = TReportStageValues::FromRecord(*record);
        if (!isListedBill(*bills, node->ID(), stage))
            return;
        const QString key = groupKeyOf(*bills, node->ID());
        RowValues& group = groups.groupOf(key, *bills);
        const QString bCode = TextOf(bills->B_Code());
        auto known = bCode.isEmpty() ? dealByCode.end() : dealByCode.find(bCode);
        if (!bCode.isEmpty() && known == dealByCode.end())
            known = dealByCode.insert(bCode, FindDealPair(deal, bCode));
        if (known != dealByCode.end() && known->Found) {
            group.HasDeal = true;
            group.DealQuantity = known->Quantity;
            group.DealTotalPrice = known->TotalPrice;
        }
        std::tie(group.Quantity, group.TotalPrice) = ledger.value(key);
        if (!hasPeriods)
            return;
        addInto(group.Cur, stage.Cur);
        addInto(group.End, stage.End);
        mergeInto(group.CurQc, stage.QcBGLCode);
        mergeInto(group.CurPc, stage.PcBGLCode);
        mergeInto(group.EndQc, stage.EndQcBGLCode);
        mergeInto(group.EndPc, stage.EndPcBGLCode);
        addInto(group.Add, addValuesOf(*bills));
        mergeInto(group.AddQc, TextOf(bills->AddQcBGLCode()));
        mergeInto(group.AddPc, TextOf(bills->AddPcBGLCode()));
    });
    for (const RowValues* group : groups.inIndexOrder())
        writeRow(*m_table, *group, 0);
}

void TrmGclBillsBGData::fillPerPeriod(TProjectData& tender, int filter)
{
    const TCompileBillsIDTree* tree = CompileTreeOf(tender);
    const int lastPeriod = tender.PhaseData().IsConnected() ? tender.PhaseIndex() : 0;
    const QHash<QString, std::pair<double, double>> ledger
        = tree && lastPeriod > 0 ? wholeLedgerFigures(*tree) : QHash<QString, std::pair<double, double>>();
    for (int period = 1; tree && period <= lastPeriod; ++period) {
        const TReportStageTable stageRows = ReadListedRoundOfPeriod(tender, period);
        std::vector<RowValues> rows;
        ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
            const TBillsRecord* bills = BillsRecordOf(node);
            const auto stage = stageRows.constFind(node->ID());
            if (!bills || stage == stageRows.constEnd() || !stage->PassesFilter(filter)
                || !isListedBill(*bills, node->ID(), *stage))
                return;
            RowValues& row = rows.emplace_back(leafValues(*bills, *stage));
            std::tie(row.Quantity, row.TotalPrice) = ledger.value(groupKeyOf(*bills, node->ID()));
        });
        SortByTextKey(rows, [](const RowValues& row) -> const QString& { return row.IndexCode; });
        TReportRowWriter heading(*m_table, m_table->Append());
        heading.Text("Name", QStringLiteral("第 %1 期").arg(period));
        heading.Int("SerialNo", period);
        for (const RowValues& row : rows)
            writeRow(*m_table, row, period);
    }
}
