#include "reports/memory/TrmLormacData.h"

#include "dataset/TndDataSet.h"
#include "measure/ledger/BillsAmount.h"
#include "project/records/TBillsRecord.h"
#include "project/util/RoundUtils.h"
#include "reports/memory/ChapterGatherTender.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <QHash>
#include <array>
#include <cstring>
#include <deque>
#include <iterator>

namespace
{

// clang-format off
const TReportField kCustom2[] = {
    { "ChapterID", kInt }, { "Chapter", kWide, 50 }, { "Name", kWide, 255 }, { "TotalPrice", kFloat },
    { "CTotalPrice", kFloat }, { "GTotalPrice", kFloat }, { "EndGatherTotalPrice", kFloat }, { "EndPercent", kFloat },
    { "PreGatherTotalPrice", kFloat }, { "PrePercent", kFloat }, { "CurGatherTotalPrice", kFloat },
    { "CurPercent", kFloat } };
const TReportField kCustom3[] = {
    { "ChapterID", kInt }, { "IndexCode", kWide, 50 }, { "B_Code", kWide, 50 }, { "Name", kWide, 255 },
    { "Units", kWide, 20 }, { "Price", kFloat }, { "DealQuantity", kFloat }, { "DealTotalPrice", kFloat },
    { "EndMqcQuantity", kFloat }, { "EndMqcTotalPrice", kFloat }, { "EndMqcaTotalPrice", kFloat },
    { "EndPqcQuantity", kFloat }, { "EndPqcTotalPrice", kFloat }, { "EndPqcaTotalPrice", kFloat },
    { "EndQcQuantity", kFloat }, { "EndQcTotalPrice", kFloat }, { "EndQcaTotalPrice", kFloat },
    { "GQuantity", kFloat }, { "GTotalPrice", kFloat }, { "EndGatherQuantity", kFloat },
    { "EndGatherTotalPrice", kFloat }, { "PreGatherQuantity", kFloat }, { "PreGatherTotalPrice", kFloat },
    { "CurGatherQuantity", kFloat }, { "CurGatherTotalPrice", kFloat }, { "Code", kWide, 50 } };

// The chapter table of this set. A chapter's contract amount is the sum of
// the selected tenders' bills in it, never a figure of one project.
const TrmLormacData::TChapterRow kChapters[] = {
    { 1, "100", "总则" },
    { 2, "200", "路基工程" },
    { 3, "300", "路面工程" },
    { 4, "400", "桥梁、涵洞工程" },
    { 5, "500", "隧道工程" },
    { 6, "600", "安全设施及预埋管线" },
    { 7, "700", "绿化及环境保护工程" },
    { 8, "800", "机电工程" },
    { 9, "900", "附属区房建工程" },
    { 19, "", "未计入章节清单合计" },
};
// clang-format on
constexpr int kChapterCount = 10; // 1 .. 9 and 19

// The payment classification of this set: an item whose name contains a
// word goes to that word's node, the first word found winning.
const char* const kPayWords[] = { "调配金", "价格调整", "索赔金额", "临时用地", "保险费" };

struct Gathered {
    double CurGatherQuantity = 0, CurGatherTotalPrice = 0, EndGatherQuantity = 0, EndGatherTotalPrice = 0;
    double PreGatherQuantity = 0, PreGatherTotalPrice = 0;
    // The contract of the ledger and the changes to the period's end: the
    // quantity change, and the amount of every change (of quantity and of
    // unit price), which the amount with the change takes in.
    double DealQuantity = 0, DealTotalPrice = 0, EndQcQuantity = 0, EndQcTotalPrice = 0;
};

struct TGclNode {
    QString B_Code, IndexCode, Name, Units;
    double Price = 0;
    Gathered Values;
    TGatheredWorkItem WorkItem; // the work item its leaves stand under
};

struct TGclChapter {
    const TrmLormacData::TChapterRow* Row = nullptr;
    std::vector<const TGclNode*> Nodes;
    Gathered Sum;
};

struct TPayNode {
    QString Name;
    double Cur = 0, End = 0, Pre = 0;
};

// A bill is one node per chapter: the same bill under two chapters of the
// ledgers counts in each.
QString nodeKey(const QString& bCode, const QString& name, const QString& units, double price, int chapter)
{
    char bits[sizeof(double)];
    std::memcpy(bits, &price, sizeof bits);
    return bCode + QChar(0x1f) + name + QChar(0x1f) + units + QChar(0x1f)
        + QString::fromLatin1(QByteArray(bits, sizeof bits).toHex()) + QChar(0x1f) + QString::number(chapter);
}

void addInto(Gathered& sum, const Gathered& add)
{
    sum.CurGatherQuantity += add.CurGatherQuantity;
    sum.CurGatherTotalPrice += add.CurGatherTotalPrice;
    sum.EndGatherQuantity += add.EndGatherQuantity;
    sum.EndGatherTotalPrice += add.EndGatherTotalPrice;
    sum.PreGatherQuantity += add.PreGatherQuantity;
    sum.PreGatherTotalPrice += add.PreGatherTotalPrice;
    sum.DealQuantity += add.DealQuantity;
    sum.DealTotalPrice += add.DealTotalPrice;
    sum.EndQcQuantity += add.EndQcQuantity;
    sum.EndQcTotalPrice += add.EndQcTotalPrice;
}

// The figures of one of the ledger's items as gathered amounts.
Gathered gatheredOf(const TChapterItemFigures& item)
{
    Gathered g;
    g.DealTotalPrice = item.TotalPrice;
    g.EndQcTotalPrice = item.Stage.EndChangeTotalPrice;
    g.CurGatherTotalPrice = item.Stage.GatherTotalPrice;
    g.EndGatherTotalPrice = item.Stage.EndGatherTotalPrice;
    g.PreGatherTotalPrice = item.Stage.PreGatherTotalPrice;
    return g;
}

// The amounts of a payment node: measured only, no contract amount.
Gathered gatheredOf(const TPayNode& node)
{
    Gathered g;
    g.CurGatherTotalPrice = node.Cur;
    g.EndGatherTotalPrice = node.End;
    g.PreGatherTotalPrice = node.Pre;
    return g;
}

Gathered negated(Gathered g)
{
    for (double* v : { &g.CurGatherQuantity, &g.CurGatherTotalPrice, &g.EndGatherQuantity, &g.EndGatherTotalPrice,
             &g.PreGatherQuantity, &g.PreGatherTotalPrice, &g.DealQuantity, &g.DealTotalPrice, &g.EndQcQuantity,
             &g.EndQcTotalPrice })
        *v = -*v;
    return g;
}

// The ledger template's items outside the chapters that the ledger's total
// counts, each a closing row of the summary, in the ledger's order. The price
// adjustment and the claims print always, with the payment items of their
// names (payNode, an index of the fixed payment nodes); the others where a
// tender holds a figure. The employer's claims print as the ledger shows
// them, and 总计 takes them off as the ledger's total does.
struct TLedgerClosing {
    int id;
    const char* caption;
    bool always;
    int payNode; // -1: none
};
const TLedgerClosing kLedgerClosing[] = {
    { 2, "计日工", false, -1 },
    { 3, "暂列金额", false, -1 },
    { 7, "价格调整", true, 1 },
    { 34, "暂估价调整", false, -1 },
    { 9, "索赔金额", true, 2 },
    { 15, "奖励", false, -1 },
    { 16, "发包人索赔（扣减）", false, -1 },
};
constexpr int kLedgerClosingCount = int(std::size(kLedgerClosing));

bool holdsAFigure(const Gathered& g)
{
    return g.DealTotalPrice != 0 || g.EndQcTotalPrice != 0 || g.CurGatherTotalPrice != 0 || g.EndGatherTotalPrice != 0
        || g.PreGatherTotalPrice != 0;
}

void addInto(TPayNode& node, const TChapterPayItem& item)
{
    node.Cur += item.Cur;
    node.End += item.End;
    node.Pre += item.Pre;
}

} // namespace

class TrmLormacData::Build
{
public:
    Build()
    {
        for (int i = 0; i < kChapterCount; ++i)
            Chapters[i].Row = &kChapters[i];
        for (const char* word : kPayWords)
            Fixed.push_back({ QString::fromUtf8(word) });
    }

    std::array<TGclChapter, kChapterCount> Chapters;
    // 调配金, 价格调整, 索赔金额, 临时用地, 保险费 in this order.
    std::vector<TPayNode> Fixed;
    std::vector<TPayNode> Others;
    TPayNode Payable { QStringLiteral("支付") };
    // The tenders' items of kLedgerClosing, as their ledgers show them.
    std::array<Gathered, kLedgerClosingCount> LedgerItems;

    void GatherBills(TChapterGatherTender& tender)
    {
        tender.ForEachBill([this, &tender](const TBillsRecord& bills, const TChapterStageValues* stage, int chapter) {
            TGclNode& node = nodeOf(bills, chapter);
            node.WorkItem.Add(WorkItemCodeOf(tender.Tender(), bills));
            Gathered add;
            add.DealQuantity = FloatOf(bills.Quantity());
            add.DealTotalPrice = FloatOf(bills.TotalPrice());
            if (stage) {
                add.CurGatherQuantity = stage->GatherQuantity;
                add.CurGatherTotalPrice = stage->GatherTotalPrice;
                add.EndGatherQuantity = stage->EndGatherQuantity;
                add.EndGatherTotalPrice = stage->EndGatherTotalPrice;
                add.PreGatherQuantity = stage->PreGatherQuantity;
                add.PreGatherTotalPrice = stage->PreGatherTotalPrice;
                add.EndQcQuantity = stage->EndQcQuantity;
                add.EndQcTotalPrice = stage->EndChangeTotalPrice;
            }
            addInto(node.Values, add);
        });
    }

    void GatherLedgerItems(TChapterGatherTender& tender)
    {
        for (int i = 0; i < kLedgerClosingCount; ++i)
            addInto(LedgerItems[i], gatheredOf(tender.LedgerItem(kLedgerClosing[i].id)));
    }

    void GatherPayItems(TChapterGatherTender& tender)
    {
        const std::vector<TChapterPayItem> items = tender.PayItems();
        const TChapterPayItem* completed = CompletionItem(items);
        const TChapterPayItem* payable = PayableItem(items);
        for (const TChapterPayItem& item : items) {
            if (&item == completed || &item == payable || SameName(item.Name, kCompleted)
                || SameName(item.Name, kPayable) || SameName(item.Name, kPaid))
                continue;
            if (item.HasRow)
                addInto(payNodeOf(item.Name), item);
        }
        if (payable && payable->HasRow)
            addInto(Payable, *payable);
    }

    // The sums of each chapter over its nodes.
    void Sum()
    {
        for (TGclChapter& chapter : Chapters) {
            for (const TGclNode* node : chapter.Nodes)
                addInto(chapter.Sum, node->Values);
        }
    }

private:
    // The node of a bill in the chapter it stands under in its ledger; its
    // code decides where it stands under none (ledgerChapter 0).
    TGclNode& nodeOf(const TBillsRecord& bills, int ledgerChapter)
    {
        const QString bCode = TextOf(bills.B_Code());
        const QString name = TextOf(bills.Name());
        const QString units = TextOf(bills.Units());
        const double price = FloatOf(bills.Price());
        const int number = ledgerChapter != 0 ? ledgerChapter : ChapterOfCode(bCode);
        const QString key = nodeKey(bCode, name, units, price, number);
        if (TGclNode* found = m_index.value(key))
            return *found;
        TGclNode& node = m_nodes.emplace_back();
        node.B_Code = bCode;
        node.IndexCode = LeafSortKey(bills);
        node.Name = name;
        node.Units = units;
        node.Price = price;
        m_index.insert(key, &node);
        Chapters[number <= 9 ? number - 1 : kChapterCount - 1].Nodes.push_back(&node);
        return node;
    }

    TPayNode& payNodeOf(const QString& name)
    {
        const QString word = PayNodeOfName(name);
        for (TPayNode& node : word.isEmpty() ? Others : Fixed) {
            if (node.Name == (word.isEmpty() ? name : word))
                return node;
        }
        Others.push_back({ name });
        return Others.back();
    }

    std::deque<TGclNode> m_nodes;
    QHash<QString, TGclNode*> m_index;
};

TrmLormacData::TrmLormacData(TMemoryReportManager& manager)
    : m_manager(manager)
    , m_custom2(std::make_unique<TReportTable>(QStringLiteral("cdsCustom2"), kCustom2))
    , m_custom3(std::make_unique<TReportTable>(QStringLiteral("cdsCustom3"), kCustom3))
{
    m_custom3->SetIndexFieldNames(QStringLiteral("ChapterID;IndexCode"));
}

TrmLormacData::~TrmLormacData() = default;

std::span<const TrmLormacData::TChapterRow> TrmLormacData::ChapterTable()
{
    return kChapters;
}

int TrmLormacData::ChapterOfCode(const QString& bCode)
{
    bool isNumber = false;
    const int first = bCode.section(QLatin1Char('-'), 0, 0).toInt(&isNumber);
    if (isNumber) {
        for (int number = 1; number <= 9; ++number) {
            if (first >= number * 100 && first <= number * 100 + 99)
                return number;
        }
    }
    return 19;
}

QString TrmLormacData::PayNodeOfName(const QString& name)
{
    for (const char* word : kPayWords) {
        const QString text = QString::fromUtf8(word);
        if (name.contains(text))
            return text;
    }
    return {};
}

TndDataSet* TrmLormacData::GetDataSet(const TMemoryReportRequest& request)
{
    return request.Args.isEmpty() ? nullptr : GetDataSet(request.Selection, request.Args[0]);
}

TndDataSet* TrmLormacData::GetDataSet(const QList<const TSelectProject*>& tenders, int kind)
{
    m_custom2->Reset();
    m_custom3->Reset();
    if (kind != 0 && kind != 1)
        return nullptr;
    Build build;
    for (const TSelectProject* entry : tenders) {
        TChapterGatherTender tender(m_manager, *entry);
        build.GatherBills(tender);
        if (kind == 0) {
            build.GatherLedgerItems(tender);
            build.GatherPayItems(tender);
        }
    }
    build.Sum();
    if (kind == 0) {
        writeSummary(build);
        return &m_custom2->DataSet();
    }
    writeBillsByChapter(build);
    return &m_custom3->DataSet();
}

namespace
{

// A contract amount (a chapter's: its bills' amounts in the tenders'
// ledgers), its change and the amount with the change, which the shares are
// of, and the measured amounts.
void writeSummaryAmounts(TReportRowWriter& row, const Gathered& sums)
{
    const double changed = sums.DealTotalPrice + sums.EndQcTotalPrice;
    row.Float("TotalPrice", sums.DealTotalPrice);
    row.Float("CTotalPrice", sums.EndQcTotalPrice);
    row.Float("GTotalPrice", changed);
    row.Float("EndGatherTotalPrice", sums.EndGatherTotalPrice);
    row.Float("EndPercent", PercentOf(sums.EndGatherTotalPrice, changed));
    row.Float("PreGatherTotalPrice", sums.PreGatherTotalPrice);
    row.Float("PrePercent", PercentOf(sums.PreGatherTotalPrice, changed));
    row.Float("CurGatherTotalPrice", sums.CurGatherTotalPrice);
    row.Float("CurPercent", PercentOf(sums.CurGatherTotalPrice, changed));
}

void writeChapterSummaryRow(TReportTable& t, int number, const QString& code, const QString& name, const Gathered& sums)
{
    TReportRowWriter row(t, t.Append());
    row.Int("ChapterID", number);
    row.Text("Chapter", code);
    row.Text("Name", name);
    writeSummaryAmounts(row, sums);
}

// A closing row of the summary: a name and its amounts, no chapter.
void writeClosingRow(TReportTable& t, const QString& name, const Gathered& sums)
{
    TReportRowWriter row(t, t.Append());
    row.Text("Name", name);
    writeSummaryAmounts(row, sums);
}

// The contract and change columns of a bill or a chapter of the bills
// table.
void writeDealAndChange(TReportRowWriter& row, const Gathered& values)
{
    row.Float("DealTotalPrice", values.DealTotalPrice);
    row.Float("EndQcTotalPrice", values.EndQcTotalPrice);
    row.Float("EndQcaTotalPrice", values.EndQcTotalPrice);
    row.Float("GTotalPrice", values.DealTotalPrice + values.EndQcTotalPrice);
}

} // namespace

void TrmLormacData::writeSummary(const Build& build)
{
    TReportTable& t = *m_custom2;
    Gathered total;
    for (const TGclChapter& chapter : build.Chapters)
        addInto(total, chapter.Sum);
    for (const TGclChapter& chapter : build.Chapters) {
        const bool isChapter19 = chapter.Row->number == 19;
        if (isChapter19 && chapter.Nodes.empty())
            continue;
        writeChapterSummaryRow(t, chapter.Row->number, QString::fromUtf8(chapter.Row->codeText),
            QString::fromUtf8(chapter.Row->name), chapter.Sum);
    }
    writeChapterSummaryRow(t, 20, {}, QStringLiteral("小计"), total);

    const auto payRow = [&t](const TPayNode& node) {
        TReportRowWriter row(t, t.Append());
        row.Text("Name", node.Name);
        row.Float("TotalPrice", 0);
        row.Float("EndGatherTotalPrice", node.End);
        row.Float("PreGatherTotalPrice", node.Pre);
        row.Float("CurGatherTotalPrice", node.Cur);
    };
    // 合计 is the bills' 小计 and 调配金; 总计 is 合计 and the rows after it:
    // the tenders' items outside the chapters as their ledgers count them,
    // then 临时用地 and 保险费. Over tenders of the ledger template and
    // without such payment items, 总计 is the tenders' ledger totals.
    const TPayNode& allot = build.Fixed[0];
    Gathered sum = total;
    addInto(sum, gatheredOf(allot));
    payRow(allot);
    writeClosingRow(t, QStringLiteral("合计"), sum);
    Gathered grand = sum;
    for (int i = 0; i < kLedgerClosingCount; ++i) {
        const TLedgerClosing& item = kLedgerClosing[i];
        Gathered closing = build.LedgerItems[i];
        if (item.payNode >= 0)
            addInto(closing, gatheredOf(build.Fixed[item.payNode]));
        if (!item.always && !holdsAFigure(closing))
            continue;
        writeClosingRow(t, QString::fromUtf8(item.caption), closing);
        addInto(grand, LedgerDeducts(item.id) ? negated(closing) : closing);
    }
    for (int node : { 3, 4 }) { // 临时用地, 保险费
        payRow(build.Fixed[node]);
        addInto(grand, gatheredOf(build.Fixed[node]));
    }
    writeClosingRow(t, QStringLiteral("总计"), grand);
    for (const TPayNode& other : build.Others)
        payRow(other);
    payRow(build.Payable);
}

void TrmLormacData::writeBillsByChapter(const Build& build)
{
    TReportTable& t = *m_custom3;
    const auto chapterRow = [&t](int number, const QString& bCode, const QString& name, const Gathered& sums) {
        TReportRowWriter row(t, t.Append());
        row.Int("ChapterID", number);
        row.Text("B_Code", bCode);
        row.Text("Name", name);
        writeDealAndChange(row, sums);
        row.Float("EndGatherTotalPrice", sums.EndGatherTotalPrice);
        row.Float("PreGatherTotalPrice", sums.PreGatherTotalPrice);
        row.Float("CurGatherTotalPrice", sums.CurGatherTotalPrice);
    };
    Gathered total;
    for (const TGclChapter& chapter : build.Chapters) {
        addInto(total, chapter.Sum);
        const int number = chapter.Row->number;
        if (number == 19 && chapter.Nodes.empty())
            continue;
        const QString code = number <= 9 ? QString::fromUtf8(chapter.Row->codeText) + QStringLiteral("章") : QString();
        chapterRow(number, code, QString::fromUtf8(chapter.Row->name), chapter.Sum);
        std::vector<const TGclNode*> nodes = chapter.Nodes;
        SortByTextKey(nodes, [](const TGclNode* n) { return n->IndexCode; });
        for (const TGclNode* node : nodes) {
            TReportRowWriter row(t, t.Append());
            row.Int("ChapterID", number);
            row.Text("IndexCode", node->IndexCode);
            row.Text("Code", node->WorkItem.Code());
            row.Text("B_Code", node->B_Code);
            row.Text("Name", node->Name);
            row.Text("Units", node->Units);
            row.Float("Price", node->Price);
            row.Float("DealQuantity", node->Values.DealQuantity);
            row.Float("EndQcQuantity", node->Values.EndQcQuantity);
            row.Float("GQuantity", node->Values.DealQuantity + node->Values.EndQcQuantity);
            writeDealAndChange(row, node->Values);
            row.Float("EndGatherQuantity", node->Values.EndGatherQuantity);
            row.Float("EndGatherTotalPrice", node->Values.EndGatherTotalPrice);
            row.Float("PreGatherQuantity", node->Values.PreGatherQuantity);
            row.Float("PreGatherTotalPrice", node->Values.PreGatherTotalPrice);
            row.Float("CurGatherQuantity", node->Values.CurGatherQuantity);
            row.Float("CurGatherTotalPrice", node->Values.CurGatherTotalPrice);
        }
    }
    chapterRow(20, {}, QStringLiteral("合计"), total);
}
