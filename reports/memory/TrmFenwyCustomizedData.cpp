#include "reports/memory/TrmFenwyCustomizedData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/certificates/ZJJLRecords.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "reports/memory/ChapterGatherTender.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <QHash>
#include <cstring>
#include <deque>

namespace
{

constexpr auto kInt = TndFieldType::Integer;
constexpr auto kText = TndFieldType::String;
constexpr auto kWide = TndFieldType::WideString;
constexpr auto kFloat = TndFieldType::Float;

// clang-format off
const TReportField kCustom2[] = {
    { "Chapter", kInt }, { "Name", kWide, 100 }, { "TotalPrice", kFloat }, { "CTotalPrice", kFloat },
    { "GTotalPrice", kFloat }, { "EndGatherTotalPrice", kFloat }, { "PreGatherTotalPrice", kFloat },
    { "CurGatherTotalPrice", kFloat }, { "Percent", kFloat } };
const TReportField kCustom3[] = {
    { "ChapterID", kInt }, { "InnerPartID", kInt }, { "IndexCode", kText, 50 }, { "B_Code", kWide, 50 },
    { "Name", kWide, 200 }, { "Units", kWide, 20 }, { "Price", kFloat }, { "Quantity", kFloat },
    { "TotalPrice", kFloat }, { "PreGatherQuantity", kFloat }, { "PreGatherTotalPrice", kFloat },
    { "EndGatherQuantity", kFloat }, { "EndGatherTotalPrice", kFloat }, { "CurGatherQuantity", kFloat },
    { "CurGatherTotalPrice", kFloat }, { "Percent", kFloat } };
const TReportField kCustom14[] = {
    { "IndexCode", kWide, 50 }, { "B_Code", kWide, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
    { "Price", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat }, { "CertificateCode", kWide, 50 } };
const TReportField kCustomProj[] = {
    { "ProjectID", kInt }, { "ProjectName", kWide, 200 }, { "ChapterID", kInt }, { "InnerPartID", kInt },
    { "IndexCode", kWide, 50 }, { "B_Code", kWide, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
    { "Price", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat }, { "CurGatherQuantity", kFloat },
    { "CurGatherTotalPrice", kFloat }, { "EndGatherQuantity", kFloat }, { "EndGatherTotalPrice", kFloat },
    { "P_CurGatherQuantity", kFloat }, { "P_CurGatherTotalPrice", kFloat }, { "P_EndGatherQuantity", kFloat },
    { "P_EndGatherTotalPrice", kFloat }, { "CurPercent", kFloat }, { "EndPercent", kFloat },
    { "SerialNo", kInt }, { "P_CurDealQuantity", kFloat }, { "CurDealQuantity", kFloat } };
const TReportField kCustomCS1[] = {
    { "PulsPayName", kWide, 200 }, { "PulsPayTotalPrice", kFloat }, { "MinusPayName", kWide, 200 },
    { "MinusPayTotalPrice", kFloat } };
const TReportField kCustomCS2[] = {
    { "DealTotalPrice", kFloat }, { "EndCompleteTotalPrice", kFloat }, { "PreCompleteTotalPrice", kFloat },
    { "CurPayTotalPrice", kFloat } };

// The chapters of set one; chapters 8 and 9 swap names in the second style.
const char* const kChapterNames[9] = { "总 则", "路 基", "路 面", "桥梁、涵洞工程", "隧 道", "安全设计及预埋管线",
    "绿化及环境保护工程", "房建工程", "机电工程" };
// clang-format on

const QString kCompleted = QStringLiteral("本期完成计量");
const QString kPayable = QStringLiteral("本期应付");
const QString kPaid = QStringLiteral("本期实付");

// The values a bill carries into its node, summed and per tender.
struct Amounts {
    double Quantity = 0, TotalPrice = 0, CurGatherQuantity = 0, CurGatherTotalPrice = 0;
    double EndGatherQuantity = 0, EndGatherTotalPrice = 0, CurDealQuantity = 0;
};

struct TGclNode {
    QString B_Code, IndexCode, Name, Units;
    double Price = 0;
    int CalcType = 0;
    Amounts Sum;
    double PreGatherQuantity = 0, PreGatherTotalPrice = 0;
    std::vector<Amounts> Tender;
};

struct ChapterSums {
    double TotalPrice = 0, CurGatherTotalPrice = 0, EndGatherTotalPrice = 0, PreGatherTotalPrice = 0;
};

struct TGclChapter {
    int Number = 0;
    QString CodeText, Name;
    std::vector<TGclNode*> Nodes;
    ChapterSums Sum;
    std::vector<ChapterSums> Tender; // Pre stays 0 per tender
};

struct TPayNode {
    QString Name;
    double Cur = 0, End = 0, Pre = 0;
    void add(double cur, double end, double pre)
    {
        Cur += cur;
        End += end;
        Pre += pre;
    }
};

QString nodeKey(const QString& bCode, const QString& name, const QString& units, double price, int calcType)
{
    char bits[sizeof(double)];
    std::memcpy(bits, &price, sizeof bits);
    return bCode + QChar(0x1f) + name + QChar(0x1f) + units + QChar(0x1f)
        + QString::fromLatin1(QByteArray(bits, sizeof bits).toHex()) + QChar(0x1f) + QString::number(calcType);
}

TPayNode& payNodeIn(std::vector<TPayNode>& list, const QString& name)
{
    for (TPayNode& node : list) {
        if (node.Name == name)
            return node;
    }
    list.push_back({ name });
    return list.back();
}

} // namespace

// The working objects of one build.
class TrmFenwyCustomizedData::Build
{
public:
    Build(int tenderCount, bool firstStyle)
        : m_tenderCount(tenderCount)
        , m_firstStyle(firstStyle)
    {
        for (int number = 1; number <= 9; ++number) {
            TGclChapter& chapter = m_chapters[number - 1];
            chapter.Number = number;
            chapter.CodeText = QStringLiteral("第%1章").arg(number * 100);
            const int nameAt = !firstStyle && number >= 8 ? 17 - number : number; // 8 <-> 9
            chapter.Name = QString::fromUtf8(kChapterNames[nameAt - 1]);
            chapter.Tender.resize(tenderCount);
        }
        m_chapter19.Number = 19;
        m_chapter19.Name = QStringLiteral("非标准清单");
        m_chapter20.Number = 20;
        m_chapter20.Name = QStringLiteral("第100章至900章合计");
        m_chapter20.Tender.resize(tenderCount);
    }

    std::vector<QString> TenderNames;
    std::vector<TPayNode> Additions, Deductions;
    TPayNode AdditionSum, DeductionSum, Payable { kPayable }, Completed { kCompleted };
    double ContractTotal = 0;

    // Shared step B: the tender's leaf bills into the nodes.
    void GatherBills(TChapterGatherTender& tender, int position)
    {
        tender.ForEachBill([&](const TBillsRecord& bills, const TChapterStageValues* stage) {
            TGclNode& node = nodeOf(bills);
            Amounts add;
            add.Quantity = FloatOf(bills.Quantity());
            add.TotalPrice = FloatOf(bills.TotalPrice());
            if (stage) {
                add.CurGatherQuantity = stage->GatherQuantity;
                add.CurGatherTotalPrice = stage->GatherTotalPrice;
                add.EndGatherQuantity = stage->EndGatherQuantity;
                add.EndGatherTotalPrice = stage->EndGatherTotalPrice;
                add.CurDealQuantity = stage->DealQuantity;
                node.PreGatherQuantity += stage->PreGatherQuantity;
                node.PreGatherTotalPrice += stage->PreGatherTotalPrice;
            }
            addInto(node.Sum, add);
            addInto(node.Tender[position], add);
        });
    }

    // Shared step C: the tender's payment items into the pay nodes.
    void GatherPayItems(TChapterGatherTender& tender)
    {
        const std::vector<TChapterPayItem> items = tender.PayItems();
        for (const TChapterPayItem& item : items) {
            if (SameName(item.Name, kCompleted) || SameName(item.Name, kPayable) || SameName(item.Name, kPaid))
                continue;
            TPayNode& node = payNodeIn(item.IsMinus ? Deductions : Additions, item.Name);
            if (item.HasRow)
                node.add(item.Cur, item.End, item.Pre);
        }
        addFirstNamed(items, kCompleted, Completed);
        addFirstNamed(items, kPayable, Payable);
        AdditionSum = sumOf(Additions);
        DeductionSum = sumOf(Deductions);
    }

    // Steps 3 and 4: the first style's amounts, then the chapter sums.
    void Sum()
    {
        if (m_firstStyle)
            recomputeByPrice();
        for (TGclChapter& chapter : m_chapters) {
            for (const TGclNode* node : chapter.Nodes) {
                addInto(chapter.Sum, node->Sum.TotalPrice, node->Sum.CurGatherTotalPrice, node->Sum.EndGatherTotalPrice,
                    node->PreGatherTotalPrice);
                for (int i = 0; i < m_tenderCount; ++i) {
                    const Amounts& t = node->Tender[i];
                    addInto(chapter.Tender[i], t.TotalPrice, t.CurGatherTotalPrice, t.EndGatherTotalPrice, 0);
                }
            }
            addInto(m_chapter20.Sum, chapter.Sum.TotalPrice, chapter.Sum.CurGatherTotalPrice,
                chapter.Sum.EndGatherTotalPrice, chapter.Sum.PreGatherTotalPrice);
            for (int i = 0; i < m_tenderCount; ++i) {
                const ChapterSums& t = chapter.Tender[i];
                addInto(m_chapter20.Tender[i], t.TotalPrice, t.CurGatherTotalPrice, t.EndGatherTotalPrice, 0);
            }
        }
    }

    const std::array<TGclChapter, 9>& Chapters() const { return m_chapters; }
    const TGclChapter& Chapter19() const { return m_chapter19; }
    const TGclChapter& Chapter20() const { return m_chapter20; }

    // The nodes of a chapter ordered by their sort key (equal keys as met).
    static std::vector<const TGclNode*> SortedNodes(const TGclChapter& chapter)
    {
        std::vector<const TGclNode*> nodes(chapter.Nodes.begin(), chapter.Nodes.end());
        SortByTextKey(nodes, [](const TGclNode* n) { return n->IndexCode; });
        return nodes;
    }

private:
    static void addInto(Amounts& sum, const Amounts& add)
    {
        sum.Quantity += add.Quantity;
        sum.TotalPrice += add.TotalPrice;
        sum.CurGatherQuantity += add.CurGatherQuantity;
        sum.CurGatherTotalPrice += add.CurGatherTotalPrice;
        sum.EndGatherQuantity += add.EndGatherQuantity;
        sum.EndGatherTotalPrice += add.EndGatherTotalPrice;
        sum.CurDealQuantity += add.CurDealQuantity;
    }

    static void addInto(ChapterSums& sum, double total, double cur, double end, double pre)
    {
        sum.TotalPrice += total;
        sum.CurGatherTotalPrice += cur;
        sum.EndGatherTotalPrice += end;
        sum.PreGatherTotalPrice += pre;
    }

    static void addFirstNamed(const std::vector<TChapterPayItem>& items, const QString& name, TPayNode& node)
    {
        for (const TChapterPayItem& item : items) {
            if (SameName(item.Name, name)) {
                if (item.HasRow)
                    node.add(item.Cur, item.End, item.Pre);
                return;
            }
        }
    }

    static TPayNode sumOf(const std::vector<TPayNode>& list)
    {
        TPayNode sum;
        for (const TPayNode& node : list)
            sum.add(node.Cur, node.End, node.Pre);
        return sum;
    }

    TGclNode& nodeOf(const TBillsRecord& bills)
    {
        const QString bCode = TextOf(bills.B_Code());
        const QString name = TextOf(bills.Name());
        const QString units = TextOf(bills.Units());
        const double price = FloatOf(bills.Price());
        const int calcType = bills.CalcType() && !bills.CalcType()->IsNull() ? bills.CalcType()->AsInteger() : 0;
        const QString key = nodeKey(bCode, name, units, price, calcType);
        if (TGclNode* found = m_index.value(key))
            return *found;
        TGclNode& node = m_nodes.emplace_back();
        node.B_Code = bCode;
        node.IndexCode = MakeCodeSortKey(bCode);
        node.Name = name;
        node.Units = units;
        node.Price = price;
        node.CalcType = calcType;
        node.Tender.resize(m_tenderCount);
        m_index.insert(key, &node);
        const int number = ChapterOfCode(bCode);
        (number <= 9 ? m_chapters[number - 1] : m_chapter19).Nodes.push_back(&node);
        return node;
    }

    void recomputeByPrice()
    {
        for (TGclNode& node : m_nodes) {
            if (node.CalcType != 0)
                continue;
            const auto byPrice = [&node](Amounts& a) {
                a.TotalPrice = node.Price * a.Quantity;
                a.CurGatherTotalPrice = node.Price * a.CurGatherQuantity;
                a.EndGatherTotalPrice = node.Price * a.EndGatherQuantity;
            };
            byPrice(node.Sum);
            node.PreGatherTotalPrice = node.Price * node.PreGatherQuantity;
            for (Amounts& t : node.Tender)
                byPrice(t);
        }
    }

    int m_tenderCount;
    bool m_firstStyle;
    std::array<TGclChapter, 9> m_chapters;
    TGclChapter m_chapter19, m_chapter20;
    std::deque<TGclNode> m_nodes;
    QHash<QString, TGclNode*> m_index;
};

int TrmFenwyCustomizedData::ChapterOfCode(const QString& bCode)
{
    bool isNumber = false;
    const int first = bCode.section(QLatin1Char('-'), 0, 0).toInt(&isNumber);
    int number = isNumber ? first / 100 : 0;
    if (number >= 90 && number <= 99)
        number = 9;
    return number >= 1 && number <= 9 ? number : 19;
}

TrmFenwyCustomizedData::TrmFenwyCustomizedData(TMemoryReportManager& manager)
    : m_manager(manager)
    , m_custom2(std::make_unique<TReportTable>(QStringLiteral("cdsCustom2"), kCustom2))
    , m_custom3(std::make_unique<TReportTable>(QStringLiteral("cdsCustom3"), kCustom3))
    , m_custom14(std::make_unique<TReportTable>(QStringLiteral("cdsCustom14"), kCustom14))
    , m_customProj(std::make_unique<TReportTable>(QStringLiteral("cdsCustomProj"), kCustomProj))
    , m_customCS1(std::make_unique<TReportTable>(QStringLiteral("cdsCustomCS_1"), kCustomCS1))
    , m_customCS2(std::make_unique<TReportTable>(QStringLiteral("cdsCustomCS_2"), kCustomCS2))
{
    m_custom3->SetIndexFieldNames(QStringLiteral("ChapterID;InnerPartID;IndexCode"));
    m_custom14->SetIndexFieldNames(QStringLiteral("IndexCode"));
    m_customProj->SetIndexFieldNames(QStringLiteral("ProjectID;ChapterID;InnerPartID;IndexCode"));
}

TrmFenwyCustomizedData::~TrmFenwyCustomizedData() = default;

TReportTable* TrmFenwyCustomizedData::tableOfKind(int kind) const
{
    switch (kind) {
    case 0:
        return m_custom2.get();
    case 1:
        return m_custom3.get();
    case 2:
        return m_custom14.get();
    case 3:
    case 4:
        return m_customProj.get();
    case 5:
        return m_customCS1.get();
    default:
        return nullptr;
    }
}

TndDataSet* TrmFenwyCustomizedData::GetDataSet(const TMemoryReportRequest& request)
{
    if (request.Args.size() < 2)
        return nullptr;
    if (request.Args[1] == kFenwySummaryCall)
        return GetSummaryDataSet(request.Args[0]);
    return GetDataSet(request.Selection, request.Args[0], request.Args[1] == 1);
}

TndDataSet* TrmFenwyCustomizedData::GetSummaryDataSet(int kind)
{
    return kind == 5 && m_lastKind == 5 ? &m_customCS2->DataSet() : nullptr;
}

namespace
{

// Kind 2: the tender's leaves measured in the period with their certificate
// numbers; a tender without a measurement tree adds none.
struct MeasuredRow {
    QString IndexCode, B_Code, Name, Units, CertificateCode;
    double Price = 0, Quantity = 0, TotalPrice = 0;
};

void collectMeasured(TProjectData& tender, std::vector<MeasuredRow>& rows)
{
    TMeasureBillsIDTree* tree = MeasureTreeOf(tender);
    const TStageData* stage = ViewedStageOf(tender);
    if (!tree || !stage)
        return;
    const TZJJLModule* certificates = TZJJLModule::Of(tender.PhaseData());
    ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
        const TBillsRecord* bills = BillsRecordOf(node);
        const TStageRecord* record = stage->FindRecord(node->ID());
        if (!bills || TextOf(bills->B_Code()).isEmpty() || !record || FloatOf(record->GatherTotalPrice()) == 0)
            return;
        MeasuredRow row;
        row.B_Code = TextOf(bills->B_Code());
        row.IndexCode = MakeCodeSortKey(row.B_Code);
        row.Name = TextOf(bills->Name());
        row.Units = TextOf(bills->Units());
        row.Price = FloatOf(bills->Price());
        row.Quantity = FloatOf(record->GatherQuantity());
        row.TotalPrice = FloatOf(record->GatherTotalPrice());
        const auto* certificate
            = certificates ? dynamic_cast<const TZJJLRecord*>(certificates->Data().FindByBills(node->ID())) : nullptr;
        if (certificate)
            row.CertificateCode = TextOf(certificate->CertificateCode());
        rows.push_back(row);
    });
}

void writeChapterAmounts(TReportRowWriter& row, const ChapterSums& sums)
{
    row.Float("TotalPrice", sums.TotalPrice);
    row.Float("CurGatherTotalPrice", sums.CurGatherTotalPrice);
    row.Float("EndGatherTotalPrice", sums.EndGatherTotalPrice);
}

} // namespace

TndDataSet* TrmFenwyCustomizedData::GetDataSet(const QList<const TSelectProject*>& tenders, int kind, bool firstStyle)
{
    m_lastKind = kind;
    for (TReportTable* table : { m_custom2.get(), m_custom3.get(), m_custom14.get(), m_customProj.get(),
             m_customCS1.get(), m_customCS2.get() })
        table->Reset();
    TReportTable* result = tableOfKind(kind);
    if (!result)
        return nullptr;
    Build build(static_cast<int>(tenders.size()), firstStyle);
    std::vector<MeasuredRow> measured;
    for (int i = 0; i < tenders.size(); ++i) {
        TChapterGatherTender tender(m_manager, *tenders[i]);
        build.TenderNames.push_back(tender.Name());
        if (kind == 0 || kind == 1 || kind == 3 || kind == 4)
            build.GatherBills(tender, i);
        if (kind == 0 || kind == 5)
            build.GatherPayItems(tender);
        if (kind == 2)
            collectMeasured(tender.Tender(), measured);
        if (kind == 5) {
            if (const TLedgerModules* ledger = TLedgerModules::Of(tender.Tender()))
                build.ContractTotal += ledger->BillsData().GetBillsTotal(BillsAmount::TotalPrice);
        }
    }
    build.Sum();
    switch (kind) {
    case 0:
        writeSummary(build);
        break;
    case 1:
        writeBillsByChapter(build);
        break;
    case 2:
        SortByTextKey(measured, [](const MeasuredRow& r) { return r.IndexCode; });
        for (const MeasuredRow& m : measured) {
            TReportRowWriter row(*m_custom14, m_custom14->Append());
            row.Text("IndexCode", m.IndexCode);
            row.Text("B_Code", m.B_Code);
            row.Text("Name", m.Name);
            row.Text("Units", m.Units);
            row.Float("Price", m.Price);
            row.Float("Quantity", m.Quantity);
            row.Float("TotalPrice", m.TotalPrice);
            row.Text("CertificateCode", m.CertificateCode);
        }
        break;
    case 3:
    case 4:
        writePerTender(build, kind == 3);
        break;
    default:
        writePayments(build);
    }
    return &result->DataSet();
}

void TrmFenwyCustomizedData::writeSummary(const Build& build)
{
    TReportTable& t = *m_custom2;
    for (const TGclChapter& chapter : build.Chapters()) {
        TReportRowWriter row(t, t.Append());
        row.Int("Chapter", chapter.Number * 100);
        row.Text("Name", chapter.Name);
        writeChapterAmounts(row, chapter.Sum);
        row.Float("GTotalPrice", chapter.Sum.TotalPrice);
        row.Float("PreGatherTotalPrice", chapter.Sum.PreGatherTotalPrice);
        row.Float("Percent", PercentOf(chapter.Sum.EndGatherTotalPrice, chapter.Sum.TotalPrice));
    }
    const ChapterSums& total = build.Chapter20().Sum;
    for (const QString& name : { build.Chapter20().Name, QStringLiteral("小  计") }) {
        TReportRowWriter row(t, t.Append());
        row.Text("Name", name);
        writeChapterAmounts(row, total);
        row.Float("GTotalPrice", total.TotalPrice);
        row.Float("PreGatherTotalPrice", total.PreGatherTotalPrice);
        row.Float("Percent", PercentOf(total.EndGatherTotalPrice, total.TotalPrice));
    }
    for (const char* name : { "价格调整", "违约罚金", "迟付款利息" })
        TReportRowWriter(t, t.Append()).Text("Name", QString::fromUtf8(name));
    const auto payRow = [&t](const QString& name, double cur, double end, double pre) {
        TReportRowWriter row(t, t.Append());
        row.Text("Name", name);
        row.Float("EndGatherTotalPrice", end);
        row.Float("PreGatherTotalPrice", pre);
        row.Float("CurGatherTotalPrice", cur);
    };
    for (const TPayNode& item : build.Additions)
        payRow(item.Name, item.Cur, item.End, item.Pre);
    const TPayNode& plus = build.AdditionSum;
    payRow(QStringLiteral("合  计"), total.CurGatherTotalPrice + plus.Cur, total.EndGatherTotalPrice + plus.End,
        total.PreGatherTotalPrice + plus.Pre);
    for (const TPayNode& item : build.Deductions)
        payRow(item.Name, item.Cur, item.End, item.Pre);
    const TPayNode& minus = build.DeductionSum;
    payRow(QStringLiteral("支  付"), total.CurGatherTotalPrice + plus.Cur - minus.Cur,
        total.EndGatherTotalPrice + plus.End - minus.End, total.PreGatherTotalPrice + plus.Pre - minus.Pre);
}

void TrmFenwyCustomizedData::writeBillsByChapter(const Build& build)
{
    TReportTable& t = *m_custom3;
    const auto totalRow = [&t](int chapterID, const QString& name, const ChapterSums& sums) {
        TReportRowWriter row(t, t.Append());
        row.Int("ChapterID", chapterID);
        row.Int("InnerPartID", 3);
        row.Text("Name", name);
        writeChapterAmounts(row, sums);
        row.Float("PreGatherTotalPrice", sums.PreGatherTotalPrice);
        row.Float("Percent", PercentOf(sums.EndGatherTotalPrice, sums.TotalPrice));
    };
    for (const TGclChapter& chapter : build.Chapters()) {
        if (chapter.Nodes.empty())
            continue;
        TReportRowWriter header(t, t.Append());
        header.Int("ChapterID", chapter.Number);
        header.Int("InnerPartID", 1);
        header.Text("B_Code", chapter.CodeText);
        header.Text("Name", chapter.Name);
        for (const TGclNode* node : Build::SortedNodes(chapter)) {
            TReportRowWriter row(t, t.Append());
            row.Int("ChapterID", chapter.Number);
            row.Int("InnerPartID", 2);
            row.Text("IndexCode", node->IndexCode);
            row.Text("B_Code", node->B_Code);
            row.Text("Name", node->Name);
            row.Text("Units", node->Units);
            row.Float("Price", node->Price);
            row.Float("Quantity", node->Sum.Quantity);
            row.Float("TotalPrice", node->Sum.TotalPrice);
            row.Float("PreGatherQuantity", node->PreGatherQuantity);
            row.Float("PreGatherTotalPrice", node->PreGatherTotalPrice);
            row.Float("EndGatherQuantity", node->Sum.EndGatherQuantity);
            row.Float("EndGatherTotalPrice", node->Sum.EndGatherTotalPrice);
            row.Float("CurGatherQuantity", node->Sum.CurGatherQuantity);
            row.Float("CurGatherTotalPrice", node->Sum.CurGatherTotalPrice);
            row.Float("Percent", PercentOf(node->Sum.EndGatherTotalPrice, node->Sum.TotalPrice));
        }
        totalRow(chapter.Number, QStringLiteral("%1  小计").arg(chapter.CodeText), chapter.Sum);
    }
    totalRow(20, QStringLiteral("第100章～第900章  合计"), build.Chapter20().Sum);
}

void TrmFenwyCustomizedData::writePerTender(const Build& build, bool withChapterRows)
{
    TReportTable& t = *m_customProj;
    for (int i = 0; i < static_cast<int>(build.TenderNames.size()); ++i) {
        int serialNo = 0;
        const auto begin = [&](int chapterID, int innerPart) {
            TReportRowWriter row(t, t.Append());
            row.Int("ProjectID", i);
            row.Text("ProjectName", build.TenderNames[i]);
            row.Int("ChapterID", chapterID);
            row.Int("InnerPartID", innerPart);
            if (!withChapterRows)
                row.Int("SerialNo", ++serialNo);
            return row;
        };
        const auto totalRow = [&](int chapterID, const QString& name, const TGclChapter& chapter) {
            TReportRowWriter row = begin(chapterID, 3);
            row.Text("Name", name);
            writeChapterAmounts(row, chapter.Sum);
            row.Float("P_CurGatherTotalPrice", chapter.Tender[i].CurGatherTotalPrice);
            row.Float("P_EndGatherTotalPrice", chapter.Tender[i].EndGatherTotalPrice);
            row.Float("CurPercent", PercentOf(chapter.Sum.CurGatherTotalPrice, chapter.Sum.TotalPrice));
            row.Float("EndPercent", PercentOf(chapter.Sum.EndGatherTotalPrice, chapter.Sum.TotalPrice));
        };
        for (const TGclChapter& chapter : build.Chapters()) {
            if (chapter.Nodes.empty())
                continue;
            if (withChapterRows) {
                TReportRowWriter header = begin(chapter.Number, 1);
                header.Text("B_Code", chapter.CodeText);
                header.Text("Name", chapter.Name);
            }
            for (const TGclNode* node : Build::SortedNodes(chapter)) {
                TReportRowWriter row = begin(chapter.Number, 2);
                row.Text("IndexCode", node->IndexCode);
                row.Text("B_Code", node->B_Code);
                row.Text("Name", node->Name);
                row.Text("Units", node->Units);
                row.Float("Price", node->Price);
                row.Float("Quantity", node->Sum.Quantity);
                row.Float("TotalPrice", node->Sum.TotalPrice);
                row.Float("CurGatherQuantity", node->Sum.CurGatherQuantity);
                row.Float("CurGatherTotalPrice", node->Sum.CurGatherTotalPrice);
                row.Float("EndGatherQuantity", node->Sum.EndGatherQuantity);
                row.Float("EndGatherTotalPrice", node->Sum.EndGatherTotalPrice);
                const Amounts& own = node->Tender[i];
                row.Float("P_CurGatherQuantity", own.CurGatherQuantity);
                row.Float("P_CurGatherTotalPrice", own.CurGatherTotalPrice);
                row.Float("P_EndGatherQuantity", own.EndGatherQuantity);
                row.Float("P_EndGatherTotalPrice", own.EndGatherTotalPrice);
                row.Float("CurPercent", PercentOf(node->Sum.CurGatherTotalPrice, node->Sum.TotalPrice));
                row.Float("EndPercent", PercentOf(node->Sum.EndGatherTotalPrice, node->Sum.TotalPrice));
                if (withChapterRows) {
                    row.Float("P_CurDealQuantity", own.CurDealQuantity);
                    row.Float("CurDealQuantity", node->Sum.CurDealQuantity);
                }
            }
            if (withChapterRows)
                totalRow(chapter.Number, QStringLiteral("%1  小计").arg(chapter.CodeText), chapter);
        }
        totalRow(20, QStringLiteral("第100章至第900章  合计"), build.Chapter20());
    }
}

void TrmFenwyCustomizedData::writePayments(const Build& build)
{
    TReportTable& plus = *m_customCS1;
    std::vector<TndDataRecord*> rows;
    const auto addRow = [&](const QString& name, std::optional<double> amount) {
        TndDataRecord* record = plus.Append();
        rows.push_back(record);
        TReportRowWriter row(plus, record);
        row.Text("PulsPayName", name);
        if (amount)
            row.Float("PulsPayTotalPrice", *amount);
    };
    addRow(QStringLiteral("本期完成金额"), build.Completed.Cur);
    for (const TPayNode& item : build.Additions)
        addRow(item.Name, item.Cur);
    addRow(QStringLiteral("迟付款利息"), std::nullopt);
    for (size_t k = 0; k < build.Deductions.size(); ++k) {
        TReportRowWriter row(plus, k < rows.size() ? rows[k] : plus.Append());
        row.Text("MinusPayName", build.Deductions[k].Name);
        row.Float("MinusPayTotalPrice", build.Deductions[k].Cur);
    }
    TReportRowWriter summary(*m_customCS2, m_customCS2->Append());
    summary.Float("DealTotalPrice", build.ContractTotal);
    summary.Float("EndCompleteTotalPrice", build.Completed.End);
    summary.Float("PreCompleteTotalPrice", build.Completed.Pre);
    summary.Float("CurPayTotalPrice", build.Payable.Cur);
}
