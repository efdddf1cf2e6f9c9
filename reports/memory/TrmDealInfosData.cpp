/*
 * Collects contract rows from the selected tenders into a list, sums them and writes the list with
 * a total row at the end. A tender gives either one row, built from its properties, ledger and
 * payment modules, or one row for each ledger node that has a contract code, depending on its
 * multi-contract mark. Both ways fill the same structure of base amounts. The payable, the amount
 * still to pay and the percentage are derived only when a row is written, so the total row gets
 * them from its own sums.
 */
#include "reports/memory/TrmDealInfosData.h"

#include "dataset/TndIDTree.h"
#include "measure/ledger/BillsAmount.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/UtilityLib.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderAccess.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <vector>

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "DealType", kWide, 20 }, { "DealCode", kWide, 50 }, { "BalanceCode", kWide, 50 }, { "DealName", kWide, 50 },
    { "DealCompany", kWide, 50 }, { "DealTotalPrice", kFloat }, { "FinalTotalPrice", kFloat },
    { "CutTotalPrice", kFloat }, { "PayTotalPrice", kFloat }, { "PaidTotalPrice", kFloat },
    { "PayingTotalPrice", kFloat }, { "PayPercent", kFloat }, { "MemoStr", kWide, 50 }, { "ContractPrice", kFloat },
};
// clang-format on

// One contract row.
struct TInfoNode {
    QString DealType, DealCode, DealName, DealCompany;
    double DealTotalPrice = 0, FinalTotalPrice = 0, CutTotalPrice = 0, PaidTotalPrice = 0, ContractPrice = 0;

    // Adds the amounts and leaves the texts alone, so the total keeps its label and shows no
    // contract's code, name or company.
    void Add(const TInfoNode& other)
    {
        DealTotalPrice += other.DealTotalPrice;
        FinalTotalPrice += other.FinalTotalPrice;
        CutTotalPrice += other.CutTotalPrice;
        PaidTotalPrice += other.PaidTotalPrice;
        ContractPrice += other.ContractPrice;
    }
};

// A tender's contract row; a tender whose contract name was never entered
// goes by its name in the tender list, so that every row says whose it is.
TInfoNode tenderContract(TProjectData& tender, const QString& tenderName)
{
    const TContractInfo& contract = tender.Properties().Contract();
    TInfoNode node;
    node.DealType = contract.DealType;
    node.DealCode = contract.DealIndex;
    // A name of blanks only counts as not entered. A name that was entered is taken as it stands,
    // untrimmed.
    node.DealName = contract.DealName.trimmed().isEmpty() ? tenderName : contract.DealName;
    node.DealCompany = contract.CName;
    node.ContractPrice = tender.Properties().ContractPrice();
    // A tender without ledger or payment modules still gives a row; the amounts it cannot supply
    // stay 0.
    if (const TLedgerModules* ledger = TLedgerModules::Of(tender))
        node.DealTotalPrice = ledger->BillsData().GetBillsTotal(BillsAmount::TotalPrice);
    if (TDealPaymentModule* payment = tender.FindModule<TDealPaymentModule>()) {
        node.FinalTotalPrice = payment->Data().GetPayTotal();
        node.CutTotalPrice = payment->Data().GetDeductTotal();
        node.PaidTotalPrice = payment->Data().GetCalcType2Total();
    }
    return node;
}

// The ledger nodes with a contract code, in pre-order.
void ledgerContracts(TProjectData& tender, std::vector<TInfoNode>& nodes)
{
    // Without a compile tree the tender adds no rows at all, not even an empty one.
    const TCompileBillsIDTree* tree = CompileTreeOf(tender);
    if (!tree)
        return;
    ForEachNode(*tree, [&nodes](TndIDTreeNode* treeNode) {
        const TBillsRecord* bills = BillsRecordOf(treeNode);
        // The contract code alone decides whether a node is a contract; its type, name or amounts
        // play no part. Each match is a row with its own record's amounts, also when it lies below
        // another match.
        if (!bills || TextOf(bills->DealCode()).isEmpty())
            return;
        TInfoNode node;
        node.DealType = TextOf(bills->DealType());
        node.DealCode = TextOf(bills->DealCode());
        node.DealName = TextOf(bills->Name());
        node.DealCompany = TextOf(bills->DealCompany());
        node.DealTotalPrice = FloatOf(bills->TotalPrice());
        node.FinalTotalPrice = FloatOf(bills->AddGatherTotalPrice());
        node.CutTotalPrice = FloatOf(bills->AddCutTotalPrice());
        node.PaidTotalPrice = FloatOf(bills->AddPayTotalPrice());
        // A ledger node has one total price, which serves both as the deal amount and as the
        // contract price, so the two columns are equal in these rows. For a tender's own row they
        // come from different places, the ledger total and the properties.
        node.ContractPrice = FloatOf(bills->TotalPrice());
        nodes.push_back(node);
    });
}

void writeNode(TReportTable& table, const TInfoNode& node)
{
    TReportRowWriter out(table, table.Append());
    out.Text("DealType", node.DealType);
    out.Text("DealCode", node.DealCode);
    out.Text("DealName", node.DealName);
    out.Text("DealCompany", node.DealCompany);
    out.Float("DealTotalPrice", node.DealTotalPrice);
    out.Float("FinalTotalPrice", node.FinalTotalPrice);
    out.Float("CutTotalPrice", node.CutTotalPrice);
    // Completed less deducted. With 1000 completed, 100 deducted and 300 paid, the payable is 900,
    // the amount still to pay 600 and the percentage 300 / 900 x 100, rounded to 33.33.
    const double payable = node.FinalTotalPrice - node.CutTotalPrice;
    out.Float("PayTotalPrice", payable);
    out.Float("PaidTotalPrice", node.PaidTotalPrice);
    out.Float("PayingTotalPrice", payable - node.PaidTotalPrice);
    // A payable of 0 would be a division by zero, so PayPercent is then not written at all.
    if (payable != 0)
        out.Float("PayPercent", AdvRoundTo(node.PaidTotalPrice / payable * 100, -2));
    out.Float("ContractPrice", node.ContractPrice);
}

} // namespace

TrmDealInfosData::TrmDealInfosData(TMemoryReportManager& manager)
    : m_manager(manager)
    , m_table(std::make_unique<TReportTable>(QStringLiteral("cdsDealInfos"), kFields))
{
}

TrmDealInfosData::~TrmDealInfosData() = default;

TndDataSet* TrmDealInfosData::GetDataSet(const TMemoryReportRequest& request)
{
    return GetDataSet(request.Selection);
}

TndDataSet* TrmDealInfosData::GetDataSet(const QList<const TSelectProject*>& tenders)
{
    // The table belongs to the module and is used again for each request, so the rows of the data
    // set returned earlier are gone after this.
    m_table->Reset();
    std::vector<TInfoNode> nodes;
    ForEachSelectedTender(m_manager, tenders, [&](TProjectData& tender, const QString& name, int slot) {
        // The mark is on the selection entry, not in the tender, and the slot finds that entry.
        if (tenders[slot]->MultiContract)
            ledgerContracts(tender, nodes);
        else
            nodes.push_back(tenderContract(tender, name));
    });
    TInfoNode total;
    total.DealType = QStringLiteral("合计");
    // Summing base amounts gives the total row a weighted percentage: 300 paid of 900 and 100 paid
    // of 100 make 400 of 1000, which is 40, not the mean of 33.33 and 100.
    for (const TInfoNode& node : nodes)
        total.Add(node);
    m_table->Fill([&] {
        for (const TInfoNode& node : nodes)
            writeNode(*m_table, node);
        // Written without condition, so a selection that gives no contracts still yields one row,
        // the total with amounts of 0.
        writeNode(*m_table, total);
    });
    return &m_table->DataSet();
}
