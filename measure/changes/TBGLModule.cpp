/*
 * Joins a tender's change orders to the rest of the program. AddChangeOrderModule hands the module
 * to the tender, whose open and save then reach the data object through openModule and saveModule.
 * The data object is built with this module as its owner and asks back through it for digits,
 * viewed period, ledger bills and web replies. In the other direction the bills gather and the
 * list summary read the stored records here, copied into plain structs or added up.
 */
#include "measure/changes/TBGLModule.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/changes/TBGLData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/IWebSession.h"
#include "project/tender/TProjectData.h"
#include "project/tender/TenderListSummary.h"

// m_tender is declared before m_data, so it is already bound when the data object receives this
// module as its owner.
TBGLModule::TBGLModule(TProjectData& tender)
    : m_tender(tender)
    , m_data(std::make_unique<TBGLData>(*this))
{
}

// Defined here because the unique_ptr needs the complete TBGLData to delete it, and the header
// only declares that class.
TBGLModule::~TBGLModule() = default;

TBGLModule* TBGLModule::Of(const TProjectData& tender)
{
    return tender.FindModule<TBGLModule>();
}

void TBGLModule::openModule()
{
    m_data->Open(m_tender.GetConnection());
}

void TBGLModule::saveModule()
{
    m_data->Save();
}

void TBGLModule::fillListSummary(TTenderListSummary& summary) const
{
    // Closed data adds nothing; the += keeps what the summary already holds.
    if (m_data->IsOpen())
        summary.Deal_BGLTotalPrice += m_data->GetTotalPrice();
}

RoundingDigits TBGLModule::ChangeOrderDigits() const
{
    return m_tender.Properties().DecimalManager().GetRoundingDigits();
}

int TBGLModule::ViewedPhase() const
{
    return m_tender.PhaseIndex();
}

// Scans the ledger in record order and returns the first bill whose code matches, letter case
// ignored. An empty code is turned away first, since it would otherwise match a bill that has no
// code.
std::optional<TLedgerBillInfo> TBGLModule::FindLedgerBill(const QString& bCode) const
{
    const TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    if (!ledger || bCode.isEmpty())
        return std::nullopt;
    const TndDataSet& bills = ledger->BillsData().nddBills();
    // The field is looked up once, so the loop can read each record by index instead of by name.
    const TndField* code = bills.FindField(QStringLiteral("B_Code"));
    if (!code)
        return std::nullopt;
    for (int i = 0; i < bills.RecordCount(); ++i) {
        const TndDataRecord* record = bills.Records(i);
        if (record->Values(code->Index())->AsString().compare(bCode, Qt::CaseInsensitive) != 0)
            continue;
        TLedgerBillInfo info;
        info.Name = record->ValueByName(QStringLiteral("Name"))->AsString();
        info.Units = record->ValueByName(QStringLiteral("Units"))->AsString();
        info.Price = record->ValueByName(QStringLiteral("Price"))->AsFloat();
        return info;
    }
    return std::nullopt;
}

int TBGLModule::PostGetInfoJson(const QString& path, const QStringList& fields, QString& reply)
{
    return PostWebInfoJson(path, fields, reply);
}

namespace
{

QString text(const TndDataRecord& record, const char* field)
{
    const TndValue* value = record.ValueByName(QLatin1String(field));
    return value ? value->AsString() : QString();
}

// A missing field and a null value both count as 0, so the gather's sums need no null handling.
double number(const TndDataRecord& record, const char* field)
{
    const TndValue* value = record.ValueByName(QLatin1String(field));
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

int integer(const TndDataRecord& record, const char* field)
{
    const TndValue* value = record.ValueByName(QLatin1String(field));
    return value && !value->IsNull() ? value->AsInteger() : 0;
}

} // namespace

// The structs hold copies, so the result does not depend on the records staying as they are.
std::vector<TGatherChangeBill> TBGLModule::GatherChangeBills() const
{
    std::vector<TGatherChangeBill> result;
    for (const TndDataRecord* record : m_data->AllBills()) {
        TGatherChangeBill bill;
        bill.ID = integer(*record, "ID");
        bill.BGID = integer(*record, "BGID");
        bill.B_Code = text(*record, "B_Code");
        bill.Name = text(*record, "Name");
        bill.Units = text(*record, "Units");
        bill.Price = number(*record, "Price");
        bill.Quantity = number(*record, "Quantity");
        bill.TotalPrice = number(*record, "TotalPrice");
        result.push_back(std::move(bill));
    }
    return result;
}

std::optional<TGatherChangeOrder> TBGLModule::FindGatherChangeOrder(int id) const
{
    // IsOpen is tested first, so no order is searched for in closed data; closed data and an
    // unknown ID give the same empty answer.
    const TndDataRecord* record = m_data->IsOpen() ? m_data->FindOrder(id) : nullptr;
    if (!record)
        return std::nullopt;
    TGatherChangeOrder order;
    order.ID = id;
    order.Code = text(*record, "Code");
    order.Name = text(*record, "Name");
    order.ApprovalCode = text(*record, "ApprovalCode");
    order.DrawingCode = text(*record, "DrawingCode");
    return order;
}

void AddChangeOrderModule(TProjectData& tender)
{
    tender.AddModule(std::make_unique<TBGLModule>(tender), TBGLModule::kOpenProgress, TBGLModule::kSaveProgress);
}
