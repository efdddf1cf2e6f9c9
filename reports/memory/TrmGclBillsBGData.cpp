#include "reports/memory/TrmGclBillsBGData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsData.h"
#include "project/records/LedgerTemplateItems.h"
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
#include <QSet>
#include <algorithm>
#include <array>
#include <deque>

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
// The sort key of a row of a bill code, as long as the field holds.
QString indexCodeOf(const QString& bCode)
{
    return ListedBillSortKey(bCode).left(kIndexCodeSize);
}

// The group of a leaf: by code, name, unit and exact price; a leaf without
// a code stands alone.
QString groupKeyOf(const TBillsRecord& bills, int nodeID, const QString& bCode)
{
    return ListedBillGroupKey(nodeID, bCode, TextOf(bills.Name()), TextOf(bills.Units()), FloatOf(bills.Price()));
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

// Adds a leaf of a bill to its row's whole figures: the ledger's (台账) and,
// once the tender has periods, the cumulative ones (End to the viewed round,
// Add as the ledger accumulates them) with their change orders. A row that
// its filter keeps for some leaves shows these of all the bill's leaves.
void addWholeFigures(RowValues& row, const TBillsRecord& bills, const TReportStageValues* stage, bool hasPeriods)
{
    row.Quantity += FloatOf(bills.Quantity());
    row.TotalPrice += FloatOf(bills.TotalPrice());
    if (!hasPeriods)
        return;
    if (stage) {
        addInto(row.End, stage->End);
        mergeInto(row.EndQc, stage->EndQcBGLCode);
        mergeInto(row.EndPc, stage->EndPcBGLCode);
    }
    addInto(row.Add, addValuesOf(bills));
    mergeInto(row.AddQc, TextOf(bills.AddQcBGLCode()));
    mergeInto(row.AddPc, TextOf(bills.AddPcBGLCode()));
}

// A hash of a bill code with its letter case folded as the group key folds
// it, cheap for the ASCII codes of most ledgers: a quick test whether a leaf
// can belong to a kept row (FNV-1a over the folded UTF-16 units).
quint64 foldedCodeHash(const QString& code)
{
    const auto hashOf = [](QStringView folded, bool lowerAscii) {
        quint64 hash = 14695981039346656037ull;
        for (const QChar c : folded) {
            char16_t unit = c.unicode();
            if (lowerAscii && unit >= u'A' && unit <= u'Z')
                unit += u'a' - u'A';
            hash = (hash ^ unit) * 1099511628211ull;
        }
        return hash;
    };
    const bool ascii = std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? hashOf(code, true) : hashOf(code.toCaseFolded(), false);
}

// A leaf's bill code, read straight from the value's text where it holds
// one: the quick read of the walk over every leaf.
QString codeOf(const TBillsRecord& bills)
{
    const TndValue* bCode = bills.B_Code();
    if (!bCode || bCode->IsNull())
        return QString();
    const QString& text = bCode->RawText();
    return text.isEmpty() ? TextOf(bCode) : text;
}

// A coded leaf of the measurement tree that its filter leaves, with the
// folded hash of its code.
struct GroupedLeaf {
    int ID;
    const TBillsRecord* Bills;
    const TStageRecord* Record;
    quint64 CodeHash;
};

} // namespace

// The groups of one call, in the order their first leaf was met.
class TrmGclBillsBGData::Groups
{
public:
    explicit Groups(TProjectData& tender)
        : m_deal(DealBillsOf(tender))
        , m_hasPeriods(tender.PhaseCount() > 0)
    {
    }

    // Walks the leaves and makes a row of each bill of which some leaf
    // passes the filter, with that leaf's figures of the period and its
    // whole figures; the coded leaves left are kept aside, with their code's
    // hash, for AddOtherLeaves.
    void KeepFilteredLeaves(const TMeasureBillsIDTree& tree, int filter)
    {
        m_others.reserve(tree.GetCount());
        TLedgerTemplateItemWalk templateItems;
        // The tree's flat list holds its nodes in tree order.
        for (int i = 0; i < tree.GetCount(); ++i) {
            TndIDTreeNode* node = tree.GetItem(i);
            const TBillsRecord* bills = node->GetHasChildren() ? nullptr : BillsRecordOf(node);
            if (!bills)
                continue;
            // A leaf under one of the template's items outside the bills (7-2
            // 价格指数调差, a sub-item of 索赔 …) counts in that item, coded or
            // not.
            const int templateItem = templateItems.Of(*node);
            if (!CountsAsBills(templateItem))
                continue;
            const TStageRecord* record = static_cast<TMeasureBillsIDTreeNode*>(node)->StageRecord();
            const QString bCode = codeOf(*bills);
            if (record && TReportStageValues::RecordPassesFilter(*record, filter)) {
                const TReportStageValues stage = TReportStageValues::FromRecord(*record);
                if (IsListedLeaf(*node, templateItem, stage)) {
                    addWholeFigures(keep(*bills, node->ID(), bCode, stage), *bills, &stage, m_hasPeriods);
                    continue;
                }
            }
            if (!bCode.isEmpty())
                m_others.push_back(GroupedLeaf { node->ID(), bills, record, foldedCodeHash(bCode) });
        }
    }

    // The leaves the filter left that belong to a kept bill add to its
    // whole figures, in ledger order; their orders are named after those of
    // the leaves kept.
    void AddOtherLeaves()
    {
        if (m_keptCodes.isEmpty())
            return;
        for (const GroupedLeaf& leaf : m_others) {
            if (!m_keptCodes.contains(leaf.CodeHash))
                continue;
            if (RowValues* row = m_byKey.value(groupKeyOf(*leaf.Bills, leaf.ID, codeOf(*leaf.Bills)))) {
                const TReportStageValues stage
                    = leaf.Record ? TReportStageValues::FromRecord(*leaf.Record) : TReportStageValues();
                addWholeFigures(*row, *leaf.Bills, &stage, m_hasPeriods);
            }
        }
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
    // The row of a leaf the filter keeps, with the leaf's current figures
    // added.
    RowValues& keep(const TBillsRecord& bills, int nodeID, const QString& bCode, const TReportStageValues& stage)
    {
        RowValues& group = groupOf(groupKeyOf(bills, nodeID, bCode), bills, bCode);
        if (!bCode.isEmpty()) {
            m_keptCodes.insert(foldedCodeHash(bCode));
            auto known = m_dealByCode.find(bCode);
            if (known == m_dealByCode.end())
                known = m_dealByCode.insert(bCode, FindDealPair(m_deal, bCode));
            if (known->Found) {
                group.HasDeal = true;
                group.DealQuantity = known->Quantity;
                group.DealTotalPrice = known->TotalPrice;
            }
        }
        if (m_hasPeriods) {
            addInto(group.Cur, stage.Cur);
            mergeInto(group.CurQc, stage.QcBGLCode);
            mergeInto(group.CurPc, stage.PcBGLCode);
        }
        return group;
    }

    RowValues& groupOf(const QString& key, const TBillsRecord& bills, const QString& bCode)
    {
        const auto found = m_byKey.constFind(key);
        if (found != m_byKey.constEnd())
            return *found.value();
        RowValues& group = m_groups.emplace_back();
        group.B_Code = bCode;
        group.IndexCode = indexCodeOf(group.B_Code);
        group.Name = TextOf(bills.Name());
        group.Units = TextOf(bills.Units());
        group.Price = FloatOf(bills.Price());
        group.NewPrice = FloatOf(bills.NewPrice());
        m_byKey.insert(key, &group);
        return group;
    }

    const TDealBillsData* m_deal;
    const bool m_hasPeriods;
    std::deque<RowValues> m_groups; // stays put while groups are added
    QHash<QString, RowValues*> m_byKey;
    std::vector<GroupedLeaf> m_others;
    // The bill codes of the rows kept (their folded hashes): only a leaf of
    // such a code can belong to a row.
    QSet<quint64> m_keptCodes;
    QHash<QString, TReportDealPair> m_dealByCode;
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
    Groups groups(tender);
    groups.KeepFilteredLeaves(*tree, filter);
    groups.AddOtherLeaves();
    for (const RowValues* group : groups.inIndexOrder())
        writeRow(*m_table, *group, 0);
}

void TrmGclBillsBGData::fillPerPeriod(TProjectData& tender, int filter)
{
    const TCompileBillsIDTree* tree = CompileTreeOf(tender);
    const int lastPeriod = tender.PhaseData().IsConnected() ? tender.PhaseIndex() : 0;
    for (int period = 1; tree && period <= lastPeriod; ++period) {
        const TReportStageTable stageRows = ReadListedRoundOfPeriod(tender, period);
        std::vector<RowValues> rows;
        TLedgerTemplateItemWalk templateItems;
        ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
            const TBillsRecord* bills = BillsRecordOf(node);
            const auto stage = stageRows.constFind(node->ID());
            if (!bills || stage == stageRows.constEnd() || !stage->PassesFilter(filter)
                || !IsListedLeaf(*node, templateItems.Of(*node), *stage))
                return;
            rows.push_back(leafValues(*bills, *stage));
        });
        SortByTextKey(rows, [](const RowValues& row) -> const QString& { return row.IndexCode; });
        TReportRowWriter heading(*m_table, m_table->Append());
        heading.Text("Name", QStringLiteral("第 %1 期").arg(period));
        heading.Int("SerialNo", period);
        for (const RowValues& row : rows)
            writeRow(*m_table, row, period);
    }
}
