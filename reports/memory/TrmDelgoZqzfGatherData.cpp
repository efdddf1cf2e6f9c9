#include "reports/memory/TrmDelgoZqzfGatherData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportStageValues.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "PhaseIndex", kInt }, { "Qyht", kFloat }, { "Fhqd", kFloat }, { "Bg", kFloat },
    { "Sp", kFloat }, { "Wy", kFloat }, { "Cljg", kFloat }, { "Bgh", kFloat },
    { "EndGather", kFloat }, { "PreGather", kFloat }, { "CurGather", kFloat },
    { "AddKhBlj", kFloat }, { "CurKhBlj", kFloat }, { "AddKhNmggz", kFloat }, { "CurKhNmggz", kFloat },
    { "Dyyfk", kFloat }, { "AddKhDyyfk", kFloat }, { "CurKhDyyfk", kFloat },
    { "AddKAddedTax", kFloat }, { "CurKAddedTax", kFloat }, { "AddSjzf", kFloat }, { "CurSjzf", kFloat },
    { "Memo", kWide, 255 }, { "tzpf", kFloat }, { "jj", kFloat }, { "fk", kFloat },
    { "spje", kFloat }, { "CurYlnmggzbzj", kFloat }, { "AddYlnmggzbzj", kFloat }, { "CurZlbzj", kFloat },
    { "AddZlbzj", kFloat }, { "CurYlgcdjjk", kFloat }, { "AddYlgcdjjk", kFloat },
};

using Rule = TrmDelgoZqzfGatherData::TPayColumnRule;
using Side = TrmDelgoZqzfGatherData::Side;
// The one table of this report set's payment classification.
const Rule kPayRules[] = {
    { "本期完成计量", Side::Addition, false, true, "EndGather", "PreGather", "CurGather", TPayRole::Completion },
    { "保留金", Side::Deduction, true, false, "AddKhBlj", nullptr, "CurKhBlj", TPayRole::Retention },
    { "农民工工资", Side::Deduction, true, false, "AddKhNmggz", nullptr, "CurKhNmggz" },
    { "动员预付款", Side::Addition, true, false, nullptr, nullptr, "Dyyfk", TPayRole::Advance },
    { "动员预付款", Side::Deduction, true, false, "AddKhDyyfk", nullptr, "CurKhDyyfk", TPayRole::AdvanceRecovery },
    { "增值税", Side::Deduction, true, false, "AddKAddedTax", nullptr, "CurKAddedTax" },
    { "本期应付", Side::Addition, false, true, "AddSjzf", nullptr, "CurSjzf", TPayRole::Payable },
    { "奖金", Side::Either, false, false, nullptr, nullptr, "jj" },
    { "罚款", Side::Either, false, false, nullptr, nullptr, "fk" },
    { "索赔金额", Side::Either, false, false, nullptr, nullptr, "spje" },
    { "预留农民工工资保证金", Side::Either, false, false, "AddYlnmggzbzj", nullptr, "CurYlnmggzbzj" },
    { "质量保证金", Side::Either, false, false, "AddZlbzj", nullptr, "CurZlbzj" },
    { "预留工程待结价款", Side::Either, false, false, "AddYlgcdjjk", nullptr, "CurYlgcdjjk" },
};
// clang-format on

const QString kOtherCostWord = QStringLiteral("建安工程其他费用");

QString nameOf(const TndIDTreeNode* node)
{
    const TBillsRecord* record = BillsRecordOf(node);
    return record ? TextOf(record->Name()) : QString();
}

double totalOf(const TndIDTreeNode* node)
{
    const TBillsRecord* record = BillsRecordOf(node);
    return record ? FloatOf(record->TotalPrice()) : 0.0;
}

// The first node of the branch below node (pre-order) whose name holds word.
const TndIDTreeNode* findBelow(const TndIDTreeNode* node, const QString& word)
{
    for (const TndIDTreeNode* child : node->Children()) {
        if (nameOf(child).contains(word))
            return child;
        if (const TndIDTreeNode* found = findBelow(child, word))
            return found;
    }
    return nullptr;
}

using PayItem = TChapterPayItem;

// The payment rows of an open period; nullptr when it has none open.
const TPhasePayData* openPayRows(TPhaseData& phase)
{
    const TPhasePayModule* module = phase.FindModule<TPhasePayModule>();
    return module && module->Data() && module->Data()->IsOpen() ? module->Data() : nullptr;
}

bool matchesWord(const Rule& rule, const PayItem& item)
{
    if (!item.Name.contains(QString::fromUtf8(rule.word)))
        return false;
    if (rule.side != Side::Either && item.IsMinus != (rule.side == Side::Deduction))
        return false;
    return !rule.calcType0Only || item.CalcType == 0;
}

// Whether the item fills, by its name, a column of deductions or additions
// proper other than the rule's (农民工工资保证金 is the wages' deduction):
// such an item is not taken for the rule by its part as well.
bool namedForAnotherColumn(const Rule& rule, const PayItem& item)
{
    return std::any_of(std::begin(kPayRules), std::end(kPayRules), [&](const Rule& other) {
        return other.side != Side::Either && qstrcmp(other.word, rule.word) != 0 && matchesWord(other, item);
    });
}

// A rule's items. The completion and the payable are the items every form
// takes (CompletionItem, PayableItem), never an item whose name merely holds
// the words. For the other parts: the items whose name holds the rule's
// word; when no item does, the items that play its part (the default items
// name the retention "质量保证金", not "保留金", the advance "开工预付款",
// not "动员预付款"), which keep their parts when an amount is typed into
// them.
bool matches(const Rule& rule, const PayItem& item, const std::vector<PayItem>& items)
{
    if (rule.role == TPayRole::Completion)
        return &item == CompletionItem(items);
    if (rule.role == TPayRole::Payable)
        return &item == PayableItem(items);
    if (matchesWord(rule, item))
        return true;
    if (rule.role == TPayRole::None || !PlaysRole(item, rule.role) || namedForAnotherColumn(rule, item))
        return false;
    if (std::any_of(items.begin(), items.end(), [&](const PayItem& other) { return matchesWord(rule, other); }))
        return false;
    const std::vector<const PayItem*> playing = RoleItems(items, rule.role);
    return std::find(playing.begin(), playing.end(), &item) != playing.end();
}

} // namespace

// What every row repeats: the tender's contract amounts and its payment items.
class TrmDelgoZqzfGatherData::TenderValues
{
public:
    explicit TenderValues(TProjectData& tender)
    {
        Qyht = tender.Properties().ContractPrice();
        if (const TLedgerModules* ledger = TLedgerModules::Of(tender)) {
            const TBillsData& bills = ledger->BillsData();
            Tzpf = bills.GetNode1Value(BillsAmount::TotalPrice) + bills.GetNode2Value(BillsAmount::TotalPrice)
                + bills.GetNode3Value(BillsAmount::TotalPrice) + bills.GetNode7Value(BillsAmount::TotalPrice);
        }
        Fhqd = Tzpf;
        if (const TCompileBillsIDTree* tree = CompileTreeOf(tender))
            readCompileTree(*tree);
        readPayItems(tender);
    }

    double Qyht = 0, Tzpf = 0, Fhqd = 0, Sp = 0, Wy = 0, Cljg = 0;
    std::vector<PayItem> Items;

    // What the form says when the tender lacks the completion or the result
    // item: their columns stay empty.
    QString MissingRoles() const
    {
        QStringList missing;
        const auto lacks = [&](TPayRole role) {
            return std::none_of(Items.begin(), Items.end(), [&](const PayItem& item) {
                return std::any_of(std::begin(kPayRules), std::end(kPayRules),
                    [&](const Rule& rule) { return rule.role == role && matches(rule, item, Items); });
            });
        };
        if (lacks(TPayRole::Completion))
            missing << QStringLiteral("本期完成清单金额");
        if (lacks(TPayRole::Payable))
            missing << QStringLiteral("本期应付金额");
        return missing.isEmpty() ? QString()
                                 : QStringLiteral("标段缺少支付项：%1").arg(missing.join(QStringLiteral("、")));
    }

private:
    void readCompileTree(const TndIDTree& tree)
    {
        const TndIDTreeNode* node1 = tree.FindNode(1);
        const TndIDTreeNode* otherCost = nullptr;
        const std::vector<TndIDTreeNode*> none;
        const auto& candidates = node1 ? node1->Children() : (tree.Root() ? tree.Root()->Children() : none);
        for (const TndIDTreeNode* child : candidates) {
            if (nameOf(child).contains(kOtherCostWord)) {
                otherCost = child;
                break;
            }
        }
        Fhqd = Tzpf - totalOf(otherCost);
        const auto amountOf = [&](const QString& word) {
            if (otherCost)
                return totalOf(findBelow(otherCost, word));
            return tree.Root() ? totalOf(findBelow(tree.Root(), word)) : 0.0;
        };
        Sp = amountOf(QStringLiteral("索赔"));
        Wy = amountOf(QStringLiteral("违约罚金"));
        Cljg = amountOf(QStringLiteral("价差调整"));
    }

    void readPayItems(TProjectData& tender)
    {
        if (const auto* module = tender.FindModule<TDealPaymentModule>())
            Items = PayItemsOf(module->Data());
    }
};

TrmDelgoZqzfGatherData::TrmDelgoZqzfGatherData()
    : m_table(std::make_unique<TReportTable>(QStringLiteral("cdsZqzf"), kFields))
{
}

TrmDelgoZqzfGatherData::~TrmDelgoZqzfGatherData() = default;

std::span<const TrmDelgoZqzfGatherData::TPayColumnRule> TrmDelgoZqzfGatherData::PayColumnRules()
{
    return kPayRules;
}

TndDataSet* TrmDelgoZqzfGatherData::GetDataSet(const TMemoryReportRequest& request)
{
    return request.Tender ? GetDataSet(*request.Tender) : nullptr;
}

TndDataSet* TrmDelgoZqzfGatherData::GetDataSet(TProjectData& tender)
{
    m_table->Reset();
    const TenderValues values(tender);
    // Rows already written stay when a later period cannot be read. A form
    // printed for an earlier period lists the periods up to it.
    const int lastPeriod = LastListedPeriod(tender);
    for (int period = 1; period <= lastPeriod; ++period)
        writePeriod(tender, values, period);
    return &m_table->DataSet();
}

void TrmDelgoZqzfGatherData::writePeriod(TProjectData& tender, const TenderValues& values, int period)
{
    // The viewed period at the viewed round, as the contract payment page
    // shows it; any other at its last audit round, from its own database.
    std::unique_ptr<TPhaseData> own;
    TPhaseData* phase = &tender.PhaseData();
    int stage = phase->StageIndex();
    if (!phase->IsConnected() || tender.PhaseIndex() != period || !openPayRows(*phase)) {
        own = std::make_unique<TPhaseData>(tender);
        own->OpenBasic(tender.GetPhaseFilePath(period));
        phase = own.get();
        stage = own->GetAuditCount();
    }
    const QString curColumn = TPhasePayData::TotalPriceField(stage);
    const QString preColumn = TPhasePayData::PreTotalPriceField(stage);
    const QString endColumn = TPhasePayData::EndTotalPriceField(stage);
    const TPhasePayData* pay = openPayRows(*phase);
    const TBGLModule* changes = TBGLModule::Of(tender);
    const double bg = changes ? changes->Data().GetTotalPriceToPhase(period) : 0.0;

    // The sums of the columns; the first-item columns are set only from a
    // row that exists.
    QHash<QString, double> sums;
    for (const Rule& rule : kPayRules) {
        bool firstTaken = false;
        for (const PayItem& item : values.Items) {
            if (!matches(rule, item, values.Items))
                continue;
            if (rule.firstItemOnly && firstTaken)
                break;
            firstTaken = true;
            const TndDataRecord* row = pay ? pay->FindRecord(item.ID) : nullptr;
            if (!row)
                continue;
            const auto add = [&](const char* field, const QString& column) {
                if (field)
                    sums[QLatin1String(field)] += FloatOf(row->ValueByName(column));
            };
            add(rule.endField, endColumn);
            add(rule.preField, preColumn);
            add(rule.curField, curColumn);
        }
    }

    TReportRowWriter row(*m_table, m_table->Append());
    row.Int("PhaseIndex", period);
    row.Float("Qyht", values.Qyht);
    row.Float("Fhqd", values.Fhqd);
    row.Float("Bg", bg);
    row.Float("Sp", values.Sp);
    row.Float("Wy", values.Wy);
    row.Float("Cljg", values.Cljg);
    row.Float("Bgh", values.Fhqd + bg + values.Sp + values.Wy + values.Cljg);
    row.Float("tzpf", values.Tzpf);
    if (const QString missing = values.MissingRoles(); !missing.isEmpty())
        row.Text("Memo", missing);
    for (const Rule& rule : kPayRules) {
        for (const char* field : { rule.endField, rule.preField, rule.curField }) {
            if (!field)
                continue;
            const auto it = sums.constFind(QLatin1String(field));
            if (it != sums.constEnd())
                row.Float(field, *it);
            else if (!rule.firstItemOnly)
                row.Float(field, 0);
        }
    }
}
