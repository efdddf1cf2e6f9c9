/*
 * Gathers the certificate lines of one tender into groups and writes one table row for each group.
 * GetDataSet finds the ledger node of a line, lineValuesOf works out its figures, and Groups
 * either joins the line to a group with the same bill and drawing group or opens a new one. Rows
 * are written after all lines are in, because the sort order and the digits of the row number
 * depend on the complete set of groups. The figure arrays and the field name arrays correspond by
 * index alone.
 */
#include "reports/memory/TrmParvoZjjlGatherData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/certificates/ZJJLRecords.h"
#include "measure/measurement/TStageData.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TPhaseProperties.h"
#include "project/properties/TProjProperties.h"
#include "project/records/LedgerTemplateItems.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "project/util/TextUtils.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "Code", kWide, 50 }, { "CertificateCode", kWide, 50 }, { "BGLCode", kMemo },
    { "PegName", kWide, 255 }, { "BeginPeg", kWide, 255 }, { "EndPeg", kWide, 255 }, { "FBFXName", kWide, 255 },
    { "UnitName", kWide, 255 }, { "DrawingCode", kWide, 255 }, { "FormulaMemo", kMemo }, { "RelaFile", kMemo },
    { "BillsCode", kText, 50 }, { "BillsName", kWide, 255 }, { "BillsUnits", kWide, 20 }, { "BillsPrice", kFloat },
    { "FilterDrawingCode", kWide, 50 },
    { "BillsCurDealQuantity", kFloat }, { "BillsCurDealTotalPrice", kFloat }, { "BillsCurQcQuantity", kFloat },
    { "BillsCurQcTotalPrice", kFloat }, { "BillsCurGatherQuantity", kFloat }, { "BillsCurGatherTotalPrice", kFloat },
    { "BillsEndDealQuantity", kFloat }, { "BillsEndDealTotalPrice", kFloat }, { "BillsEndQcQuantity", kFloat },
    { "BillsEndQcTotalPrice", kFloat }, { "BillsEndGatherQuantity", kFloat }, { "BillsEndGatherTotalPrice", kFloat },
    { "BillsOrgQuantity", kFloat }, { "BillsOrgTotalPrice", kFloat }, { "BillsMisQuantity", kFloat },
    { "BillsMisTotalPrice", kFloat }, { "BillsOthQuantity", kFloat }, { "BillsOthTotalPrice", kFloat },
    { "BillsQuantity", kFloat }, { "BillsTotalPrice", kFloat },
    { "FenBuName", kWide, 50 }, { "DanWeiName", kWide, 255 }, { "ProjectName", kWide, 255 },
    { "DealCode", kWide, 50 }, { "CName", kWide, 50 }, { "SName", kWide, 50 }, { "PhaseIndex", kWide, 20 },
    { "DealName", kWide, 50 }, { "FlowIndex", kInt },
};
// Parallel to TZjjl::Stage, as kEndFields is: entry i of both names is written from Stage[i].
const std::array<const char*, 6> kCurFields = { "BillsCurDealQuantity", "BillsCurDealTotalPrice",
    "BillsCurQcQuantity", "BillsCurQcTotalPrice", "BillsCurGatherQuantity", "BillsCurGatherTotalPrice" };
const std::array<const char*, 6> kEndFields = { "BillsEndDealQuantity", "BillsEndDealTotalPrice",
    "BillsEndQcQuantity", "BillsEndQcTotalPrice", "BillsEndGatherQuantity", "BillsEndGatherTotalPrice" };
// Parallel to TZjjl::Bills and to the order in which billsValuesOf lists its values.
const std::array<const char*, 8> kBillsFields = { "BillsOrgQuantity", "BillsOrgTotalPrice", "BillsMisQuantity",
    "BillsMisTotalPrice", "BillsOthQuantity", "BillsOthTotalPrice", "BillsQuantity", "BillsTotalPrice" };
// clang-format on

// Prices closer than this after rounding to the price digits are one price.
constexpr double kPriceTolerance = 0.00001;

// One gathered row.
struct TZjjl {
    // These texts start as those of the line that opened the group. Groups::join extends some of
    // them and leaves the others as they were.
    QString CertificateCode, BGLCode, PegName, BeginPeg, EndPeg, FBFXName, UnitName, DrawingCode, FormulaMemo, RelaFile;
    QString B_Code, Name, Units;
    double Price = 0;
    QString FilterDrawingCode, FenBuName, DanWeiName, IndexCode;
    // DealQuantity, DealTotalPrice, QcQuantity, QcTotalPrice, GatherQuantity,
    // GatherTotalPrice of the stage.
    std::array<double, 6> Stage {};
    // Org, Mis, Oth and the ledger's quantity and amount of the bill.
    std::array<double, 8> Bills {};
    // The smallest tree position among the joined lines' nodes; it orders groups whose IndexCode
    // is equal.
    int FlatPosition = 0;
};

// A null stage or a bill without a stage record yields six zeros, so callers can add the result
// without a test. The order must stay that of kCurFields and kEndFields.
std::array<double, 6> stageValuesOf(const TStageRecord* stage)
{
    if (!stage)
        return {};
    return { FloatOf(stage->DealQuantity()), FloatOf(stage->DealTotalPrice()), FloatOf(stage->QcQuantity()),
        FloatOf(stage->QcTotalPrice()), FloatOf(stage->GatherQuantity()), FloatOf(stage->GatherTotalPrice()) };
}

std::array<double, 8> billsValuesOf(const TBillsRecord& bills)
{
    return { FloatOf(bills.OrgQuantity()), FloatOf(bills.OrgTotalPrice()), FloatOf(bills.MisQuantity()),
        FloatOf(bills.MisTotalPrice()), FloatOf(bills.OthQuantity()), FloatOf(bills.OthTotalPrice()),
        FloatOf(bills.Quantity()), FloatOf(bills.TotalPrice()) };
}

template <size_t N> void addInto(std::array<double, N>& sum, const std::array<double, N>& values)
{
    for (size_t i = 0; i < N; ++i)
        sum[i] += values[i];
}

// The figures of a certificate line: the stage's and the ledger's of the
// bills it counts. A gathered certificate counts every bill of its group
// (its detail rows), not only the first, whose ID it keeps; the others count
// the one item they stand for.
struct LineValues {
    std::array<double, 6> stage {};
    std::array<double, 8> bills {};
};

// Sums the figures over the bills a line counts. The stage may be null, which leaves the stage
// part at zero while the ledger part is still filled.
LineValues lineValuesOf(const TZJJLData& certificates, const TZJJLRecord& line, const TndIDTree& tree,
    const TStageData* stage, const TndIDTreeNode& node)
{
    const bool gathered = line.Type() && !line.Type()->IsNull() && line.Type()->AsInteger() == TZJJLData::kGathered;
    QList<int> counted = gathered ? certificates.BillsOf(&line) : QList<int> {};
    // The list is empty for a line of another type and for a gathered one without detail rows.
    // Both fall back to the node of the line itself.
    if (counted.isEmpty())
        counted << node.ID();
    LineValues values;
    for (const int id : counted) {
        const TndIDTreeNode* member = tree.FindNode(id);
        const TBillsRecord* bills = member ? BillsRecordOf(member) : nullptr;
        // An ID that is no longer in the tree, or whose node has no bills record, is left out and
        // the remaining bills still count.
        if (!bills)
            continue;
        addInto(values.stage, stageValuesOf(stage ? stage->FindRecord(id) : nullptr));
        addInto(values.bills, billsValuesOf(*bills));
    }
    return values;
}

// 0 for a top-level node.
int levelOf(const TndIDTreeNode* node)
{
    return node->GetLevel();
}

QString nameOf(const TndIDTreeNode* node)
{
    const TBillsRecord* record = BillsRecordOf(node);
    return record ? TextOf(record->Name()) : QString();
}

// The nearest node at or above node (below the root) that passes test.
template <class Test> TndIDTreeNode* nearestUp(TndIDTreeNode* node, Test test)
{
    // The walk ends at the first node without a bills record, so the test may use the record of
    // its node without checking it.
    for (; node && BillsRecordOf(node); node = node->Parent()) {
        if (test(node))
            return node;
    }
    return nullptr;
}

// Returns the node itself when it is already at the level, and null when it lies above it: a level
// 1 node asked for level 2 gives null.
TndIDTreeNode* ancestorAtLevel(TndIDTreeNode* node, int level)
{
    while (node && levelOf(node) > level)
        node = node->Parent();
    return node && levelOf(node) == level ? node : nullptr;
}

// The name of the level 1 node on the path to the work item; empty when there is no work item or
// it is a top-level node itself.
QString danWeiNameOf(TndIDTreeNode* workItem)
{
    if (!workItem || levelOf(workItem) < 1)
        return {};
    return nameOf(ancestorAtLevel(workItem, 1));
}

// Picks the name by one of two rules. With a peg node on the path other than the work item, it is
// the node one level below the peg on the way to the work item; otherwise it is the level 2 node.
QString fenBuNameOf(TndIDTreeNode* billsNode, TndIDTreeNode* workItem)
{
    if (!workItem)
        return {};
    TndIDTreeNode* peg = nearestUp(billsNode, [](TndIDTreeNode* n) { return IsPegText(nameOf(n)); });
    if (peg && peg != workItem) {
        TndIDTreeNode* node = workItem;
        // With the peg at level 1 and the work item at level 4, the climb passes 3 and stops at 2.
        // If the peg lies below the work item, the loop does not run and the work item's own name
        // is used.
        while (node && levelOf(node) > levelOf(peg) + 1)
            node = node->Parent();
        return nameOf(node);
    }
    // A work item at level 0 or 1 has no level 2 node above it, so the name stays empty.
    if (levelOf(workItem) < 2)
        return {};
    return nameOf(ancestorAtLevel(workItem, 2));
}

// "old;new", or the one that is not empty.
void joinInto(QString& text, const QString& add)
{
    if (add.isEmpty())
        return;
    // Repeated texts are kept: joining A to A gives A;A.
    text = text.isEmpty() ? add : text + QLatin1Char(';') + add;
}

} // namespace

// The groups of one call, in the order their first line was met.
class TrmParvoZjjlGatherData::Groups
{
public:
    explicit Groups(const RoundingDigits& digits)
        : m_digits(digits)
    {
    }

    // The node must have a bills record, since it is dereferenced at once; GetDataSet checks this
    // before calling.
    void addLine(const TZJJLRecord& line, TndIDTreeNode* billsNode, const LineValues& values)
    {
        const TBillsRecord& bills = *BillsRecordOf(billsNode);
        // The nearest node without a B_Code counts as the work item, which is the bill's own node
        // if that code is empty. It can be null, and then the drawing group and both ancestor
        // names are empty.
        TndIDTreeNode* workItem
            = nearestUp(billsNode, [](TndIDTreeNode* n) { return TextOf(BillsRecordOf(n)->B_Code()).isEmpty(); });
        const QString drawingGroup
            = workItem ? DrawingGroupOf(TextOf(BillsRecordOf(workItem)->DrawingCode())) : QString();
        // The pointer leads into m_groups and is good only until the next push_back, so it is used
        // up here and not stored.
        if (TZjjl* group = find(bills, drawingGroup)) {
            join(*group, line, billsNode, values);
            return;
        }
        m_groups.push_back(newGroup(line, billsNode, workItem, drawingGroup, values, bills));
    }

    // Sorts in place and returns the member itself, so call it after the last addLine and keep
    // this object alive while the result is in use.
    std::vector<TZjjl>& Sorted()
    {
        // Orders by code key, then by tree position. Groups equal in both keep the order in which
        // they were first met, because the sort is stable.
        std::stable_sort(m_groups.begin(), m_groups.end(), [](const TZjjl& a, const TZjjl& b) {
            const int byCode = QString::compare(a.IndexCode, b.IndexCode);
            return byCode != 0 ? byCode < 0 : a.FlatPosition < b.FlatPosition;
        });
        return m_groups;
    }

private:
    // Compares with the values of each group's first line, ignoring case in the texts. The scan
    // runs over all groups for each line, so the time grows with lines times groups.
    TZjjl* find(const TBillsRecord& bills, const QString& drawingGroup)
    {
        const QString bCode = TextOf(bills.B_Code());
        const QString name = TextOf(bills.Name());
        const QString units = TextOf(bills.Units());
        const double price = FloatOf(bills.Price());
        for (TZjjl& group : m_groups) {
            if (group.B_Code.compare(bCode, Qt::CaseInsensitive) == 0
                && group.Name.compare(name, Qt::CaseInsensitive) == 0
                && group.Units.compare(units, Qt::CaseInsensitive) == 0
                && std::fabs(RoundPrice(m_digits, group.Price - price)) < kPriceTolerance
                && group.FilterDrawingCode.compare(drawingGroup, Qt::CaseInsensitive) == 0)
                return &group;
        }
        return nullptr;
    }

    // The code, name, units, price and drawing group set here are what find compares later lines
    // with, so join must not change them.
    static TZjjl newGroup(const TZJJLRecord& line, TndIDTreeNode* billsNode, TndIDTreeNode* workItem,
        const QString& drawingGroup, const LineValues& values, const TBillsRecord& bills)
    {
        TZjjl group;
        group.CertificateCode = TextOf(line.CertificateCode());
        group.BGLCode = TextOf(line.BGLCode());
        group.PegName = TextOf(line.PegName());
        group.BeginPeg = TextOf(line.BeginPeg());
        group.EndPeg = TextOf(line.EndPeg());
        group.FBFXName = TextOf(line.FBFXName());
        group.UnitName = TextOf(line.UnitName());
        group.DrawingCode = TextOf(line.DrawingCode());
        group.FormulaMemo = TextOf(line.FormulaMemo());
        group.RelaFile = TextOf(line.RelaFile());
        group.B_Code = TextOf(bills.B_Code());
        group.Name = TextOf(bills.Name());
        group.Units = TextOf(bills.Units());
        group.Price = FloatOf(bills.Price());
        group.FilterDrawingCode = drawingGroup;
        group.Stage = values.stage;
        group.Bills = values.bills;
        // Sorting uses this derived key in place of the printed code, which stays in B_Code.
        group.IndexCode = MakeCodeSortKey(group.B_Code);
        group.FlatPosition = billsNode->FlatIndex();
        group.DanWeiName = danWeiNameOf(workItem);
        group.FenBuName = fenBuNameOf(billsNode, workItem);
        return group;
    }

    // Adds a further line to a group. The certificate code, drawing code, formula and file texts
    // are appended and the figures summed, while the peg, FBFXName and UnitName texts and both
    // ancestor names stay those of the first line.
    static void join(TZjjl& group, const TZJJLRecord& line, TndIDTreeNode* billsNode, const LineValues& values)
    {
        joinInto(group.CertificateCode, TextOf(line.CertificateCode()));
        joinInto(group.DrawingCode, TextOf(line.DrawingCode()));
        joinInto(group.FormulaMemo, TextOf(line.FormulaMemo()));
        joinInto(group.RelaFile, TextOf(line.RelaFile()));
        // The change codes are themselves semicolon lists, so they are merged as lists and not
        // appended as one text.
        group.BGLCode = MergeSemicolonList(group.BGLCode, TextOf(line.BGLCode()));
        addInto(group.Stage, values.stage);
        addInto(group.Bills, values.bills);
        // Keeping the minimum makes the position independent of the order in which the lines
        // arrive.
        group.FlatPosition = std::min(group.FlatPosition, billsNode->FlatIndex());
    }

    RoundingDigits m_digits;
    std::vector<TZjjl> m_groups;
};

TrmParvoZjjlGatherData::TrmParvoZjjlGatherData()
    : m_table(std::make_unique<TReportTable>(QStringLiteral("cdsZjjl"), kFields))
{
}

TrmParvoZjjlGatherData::~TrmParvoZjjlGatherData() = default;

TndDataSet* TrmParvoZjjlGatherData::GetDataSet(const TMemoryReportRequest& request)
{
    // Without a tender the result is null, whereas a tender lacking certificates or a tree gives
    // an empty data set. Callers have to expect both.
    return request.Tender ? GetDataSet(*request.Tender) : nullptr;
}

// Keeps the first three parts between hyphens, so S1-2-3-04 and S1-2-3-05 both fall in group
// S1-2-3. A code with fewer parts is returned whole.
QString TrmParvoZjjlGatherData::DrawingGroupOf(const QString& drawingCode)
{
    if (drawingCode.isEmpty())
        return {};
    return drawingCode.split(QLatin1Char('-')).mid(0, 3).join(QLatin1Char('-'));
}

// Builds the pattern for row codes, with the number as wide as the group count requires. Prefix
// ZJ, period 3 and 12 groups give ZJ-03-%.2d, because 12 is above 9 but within 99.
QString TrmParvoZjjlGatherData::CodeFormat(const QString& prefix, int period, int groupCount)
{
    // Pads to at least two digits: 3 becomes 03, and 123 stays as it is.
    const QString periodPart = QStringLiteral("%1").arg(period, 2, 10, QLatin1Char('0'));
    QString format = prefix.isEmpty() ? periodPart : prefix + QLatin1Char('-') + periodPart;
    static const std::array<int, 5> kLimits = { 9, 99, 999, 9999, 99999 };
    for (size_t width = 0; width < kLimits.size(); ++width) {
        if (groupCount <= kLimits[width])
            return format + (width == 0 ? QStringLiteral("-%d") : QStringLiteral("-%.%1d").arg(width + 1));
    }
    // Above 99999 groups the pattern ends with the period and has no place for a number, a case
    // RowCode tests for.
    return format;
}

// Fills the pattern by hand: from ZJ-03-%.2d and k = 5 it keeps ZJ-03- and appends 05. The number
// k starts at 1.
QString TrmParvoZjjlGatherData::RowCode(const QString& prefix, int period, int groupCount, int k)
{
    const QString format = CodeFormat(prefix, period, groupCount);
    // The search runs from the end because the number's placeholder comes last, so a percent sign
    // in the prefix remains plain text as long as a placeholder follows.
    const int at = format.lastIndexOf(QLatin1Char('%'));
    if (at < 0)
        return format;
    // "-%d" or "-%.Nd": the width is the digit before the "d".
    const int width = format.endsWith(QLatin1String("%d")) ? 1 : format.at(format.size() - 2).digitValue();
    return format.left(at) + QStringLiteral("%1").arg(k, width, 10, QLatin1Char('0'));
}

// Gathers, sorts and then writes the rows. The data set returned belongs to m_table and is
// refilled by the next call.
TndDataSet* TrmParvoZjjlGatherData::GetDataSet(TProjectData& tender)
{
    m_table->Reset();
    TPhaseData& phase = tender.PhaseData();
    // The certificates are asked for only when the phase is connected; otherwise the table is
    // returned without rows.
    const TZJJLModule* certificates = phase.IsConnected() ? TZJJLModule::Of(phase) : nullptr;
    TMeasureBillsIDTree* tree = MeasureTreeOf(tender);
    if (!certificates || !tree)
        return &m_table->DataSet();
    // May be null, in which case the rows still appear with their ledger figures and zeros for the
    // stage.
    const TStageData* stage = ViewedStageOf(tender);
    Groups groups(tender.Properties().DecimalManager().GetRoundingDigits());
    const TndDataSet& lines = certificates->Data().nddZJJL();
    TLedgerTemplateItemWalk templateItems;
    for (int i = 0; i < lines.RecordCount(); ++i) {
        // A record of another type gives null here, which leaves the node null too, so the check
        // below skips it.
        const auto* line = dynamic_cast<const TZJJLRecord*>(lines.Records(i));
        const int billsID = line && line->BillsID() && !line->BillsID()->IsNull() ? line->BillsID()->AsInteger() : 0;
        TndIDTreeNode* node = line ? tree->FindNode(billsID) : nullptr;
        // A certificate documents bills: a line that a tender saved before
        // this rule keeps of an item outside them (7-2, a claim, the
        // employer's claims) prints nothing; 自动生成 drops it.
        if (!node || !BillsRecordOf(node) || !CountsAsBills(templateItems.Of(*node)))
            continue;
        groups.addLine(*line, node, lineValuesOf(certificates->Data(), *line, *tree, stage, *node));
    }
    const QString prefix = phase.Properties().GetZJJLPreText();
    const int period = tender.PhaseIndex();
    // A reference to the vector inside groups, which therefore has to live until Fill has
    // finished.
    std::vector<TZjjl>& sorted = groups.Sorted();
    const TContractInfo& contract = tender.Properties().Contract();
    m_table->Fill([&] {
        for (size_t k = 0; k < sorted.size(); ++k) {
            const TZjjl& g = sorted[k];
            TReportRowWriter row(*m_table, m_table->Append());
            // The group count sets the width for all rows, so the codes of one table are equally
            // long: with 120 groups the first ends in 001.
            row.Text("Code", RowCode(prefix, period, static_cast<int>(sorted.size()), static_cast<int>(k) + 1));
            row.Text("CertificateCode", g.CertificateCode);
            row.Text("BGLCode", g.BGLCode);
            row.Text("PegName", g.PegName);
            row.Text("BeginPeg", g.BeginPeg);
            row.Text("EndPeg", g.EndPeg);
            row.Text("FBFXName", g.FBFXName);
            row.Text("UnitName", g.UnitName);
            row.Text("DrawingCode", g.DrawingCode);
            row.Text("FormulaMemo", g.FormulaMemo);
            row.Text("RelaFile", g.RelaFile);
            row.Text("BillsCode", g.B_Code);
            row.Text("BillsName", g.Name);
            row.Text("BillsUnits", g.Units);
            row.Float("BillsPrice", g.Price);
            row.Text("FilterDrawingCode", g.FilterDrawingCode);
            // The End fields carry the period's values as well: the stage's
            // cumulative columns were never asked of this table.
            for (size_t i = 0; i < g.Stage.size(); ++i) {
                row.Float(kCurFields[i], g.Stage[i]);
                row.Float(kEndFields[i], g.Stage[i]);
            }
            for (size_t i = 0; i < g.Bills.size(); ++i)
                row.Float(kBillsFields[i], g.Bills[i]);
            row.Text("FenBuName", g.FenBuName);
            row.Text("DanWeiName", g.DanWeiName);
            // The contract texts and the period are the same in each row, since the table covers
            // one tender and one period.
            row.Text("ProjectName", contract.ProjectName);
            row.Text("DealCode", contract.DealIndex);
            row.Text("CName", contract.CName);
            row.Text("SName", contract.SName);
            row.Text("PhaseIndex", QStringLiteral("%1 期").arg(period));
            row.Text("DealName", contract.DealName);
            row.Int("FlowIndex", 0);
        }
    });
    return &m_table->DataSet();
}
