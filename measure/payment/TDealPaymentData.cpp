/*
 * Holds the payment items of a tender in a data set with a sorted view on top, and answers the
 * questions a period calculation asks about them: whether an item has started, how far its limit
 * lets it go, and what the totals are. Open loads the rows, resolves the fields and repairs older
 * data before the view opens. Data set events number new items, keep the ID lookup fresh and pass
 * deletions and sign changes on to the viewed period's data, while view events go to the editing
 * object. Ledger totals come from the owner and are cached only inside a batch.
 */
#include "measure/payment/TDealPaymentData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/payment/IPaymentOwner.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentEditing.h"
#include "measure/payment/TPayFormula.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/UserInteraction.h"
#include "project/properties/TCalcDecimal.h"
#include "project/util/DealPaymentText.h"
#include "project/util/Formula.h"

#include <cmath>

using namespace PaymentValues;

using namespace DealPaymentColumns;

namespace
{

const QString kIndexID = QStringLiteral("idxID");
const QString kIndexView = QStringLiteral("idxView");

// The ledger totals of TBillsData.GetBillsTotal.
constexpr BillsAmount kLedgerContract = BillsAmount::AddDeal;
// The change amount is kept in two ledger totals, quantity and price, which PlanMeasureTotal adds
// together.
constexpr BillsAmount kLedgerQuantityChange = BillsAmount::AddQc;
constexpr BillsAmount kLedgerPriceChange = BillsAmount::AddPc;
constexpr BillsAmount kLedgerCompleted = BillsAmount::AddGather;

} // namespace

// The members are built in the order the header declares them, so the editing object receives this
// object before the data set and view exist. Its constructor must not reach for either of them.
TDealPaymentData::TDealPaymentData(IPaymentOwner& tender)
    : m_tender(tender)
    , m_formula(std::make_unique<TPayFormula>(tender, &tender.DealPayDecimal()))
    , m_editing(std::make_unique<TDealPaymentEditing>(*this))
    , m_provider(std::make_unique<TndADOProvider>())
    , m_items(std::make_unique<TndDataSet>(QStringLiteral("nddDealPayment")))
    , m_view(std::make_unique<TndDataView>(QStringLiteral("ndvDealPayment")))
{
    m_provider->SetTableName(kTable);
    m_items->SetProvider(m_provider.get());
    m_view->SetDataSet(m_items.get());
    bindEvents();
}

TDealPaymentData::~TDealPaymentData()
{
    // The view goes before its data set, the data set before its provider.
    m_view.reset();
    m_items.reset();
    m_provider.reset();
}

// The handlers are attached before Open, so they are in place for whatever happens to the rows
// from then on. Each captures this, which is why the object cannot be copied or moved.
void TDealPaymentData::bindEvents()
{
    m_items->AfterAddRecord = [this](TndDataRecord* record) { afterAddRecord(record); };
    m_items->AfterValueChanged = [this](TndValue* value) { afterValueChanged(value); };
    m_items->BeforeDeleteRecord = [this](TndDataRecord* record, bool& allow) { beforeDeleteRecord(record, allow); };
    // A deleted record may still be in the ID lookup, so the lookup is marked for rebuilding
    // rather than searched for the one entry.
    m_items->AfterDeleteRecord = [this](TndDataRecord*) { m_byIDStale = true; };
    m_view->BeforeAddRecord = [this](TndDataRecord* record, bool& allow) { m_editing->BeforeAddRecord(record, allow); };
    m_view->OnGetText = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column,
                            bool display) { m_editing->GetText(text, record, value, column, display); };
    m_view->OnSetText = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column,
                            bool& allow) { m_editing->SetText(text, record, value, column, allow); };
    m_view->OnNeedLookupRecord = [this](TndDataRecord* record, TndViewColumn* column, const QString& text) {
        m_editing->NeedLookupRecord(record, column, text);
    };
}

// ---- open, defaults, save ------------------------------------------------------

void TDealPaymentData::Open(SqlDatabase& connection)
{
    m_provider->SetConnection(&connection);
    m_items->Open();
    m_byIDStale = true;
    resolveFields();
    numberSerialsIfMissing();
    MarkLockedFormulas();
    addMissingIndexes();
    widenInputChars();
    makeViewColumns();
    m_view->SetIndexName(kIndexView);
    m_view->Open();
}

bool TDealPaymentData::IsOpen() const
{
    return m_items->Active();
}

void TDealPaymentData::Save()
{
    m_items->Save();
}

void TDealPaymentData::Close()
{
    // The view closes before the data set it shows. The ID lookup holds pointers into the closed
    // rows, hence the stale mark.
    m_view->Close();
    m_items->Close();
    m_byIDStale = true;
}

// The pointers belong to the open data set and are found once, so that the readers below need no
// search by name for each item.
void TDealPaymentData::resolveFields()
{
    m_idField = m_items->FindField(kID);
    m_calcTypeField = m_items->FindField(kCalcType);
    m_isMinusField = m_items->FindField(kIsMinus);
    m_totalPriceField = m_items->FindField(kTotalPrice);
    m_startedPriceField = m_items->FindField(kStartedPrice);
    m_rangePriceField = m_items->FindField(kRangePrice);
}

// Reads by position, then checks that the value found there really belongs to the field, and falls
// back to a search by name if not. An unresolved field gives nullptr, which the readers below turn
// into 0 or false.
const TndValue* TDealPaymentData::fieldValue(const TndDataRecord& item, TndField* field) const
{
    if (!field)
        return nullptr;
    const TndValue* value = item.Values(field->Index());
    return value && value->Field() == field ? value : item.ValueByName(field->FieldName());
}

int TDealPaymentData::IDOf(const TndDataRecord& item) const
{
    const TndValue* value = fieldValue(item, m_idField);
    return value && !value->IsNull() ? value->AsInteger() : 0;
}

int TDealPaymentData::CalcTypeOf(const TndDataRecord& item) const
{
    const TndValue* value = fieldValue(item, m_calcTypeField);
    return value && !value->IsNull() ? value->AsInteger() : 0;
}

bool TDealPaymentData::IsMinusOf(const TndDataRecord& item) const
{
    const TndValue* value = fieldValue(item, m_isMinusField);
    return value && !value->IsNull() && value->AsBoolean();
}

double TDealPaymentData::StartedPriceOf(const TndDataRecord& item) const
{
    const TndValue* value = fieldValue(item, m_startedPriceField);
    return value ? value->AsFloat() : 0;
}

void TDealPaymentData::BeginBatch()
{
    ++m_batchLevel;
}

// Only the outermost end drops the cached totals: with two begins, the first end lowers the level
// to 1 and keeps them, the second reaches 0 and clears them. An end without a begin changes
// nothing.
void TDealPaymentData::EndBatch()
{
    if (m_batchLevel > 0 && --m_batchLevel == 0)
        m_ledgerTotals = {};
}

// Outside a batch each call asks the owner again, because the ledger may have changed in between.
// Inside one, the first call for a kind fills its slot and later calls reuse it.
double TDealPaymentData::ledgerTotal(BillsAmount kind)
{
    if (m_batchLevel == 0)
        return m_tender.LedgerBillsTotal(kind);
    // The enumerator's value is the slot number, so each kind used here must stay below the
    // array's size of 5.
    std::optional<double>& cached = m_ledgerTotals[size_t(kind)];
    if (!cached)
        cached = m_tender.LedgerBillsTotal(kind);
    return *cached;
}

void TDealPaymentData::numberSerialsIfMissing()
{
    // The first record stands for all: if it has a serial number, the stored numbering is left as
    // it is.
    if (m_items->RecordCount() == 0 || !valueOf(*m_items->Records(0), kSerialNo).IsNull())
        return;
    TndDataSet::UpdateGuard update(*m_items);
    // Stored order becomes display order, counted from 0: three items get 0, 1 and 2, and the next
    // one added gets 3 from afterAddRecord.
    for (int i = 0; i < m_items->RecordCount(); ++i)
        valueOf(*m_items->Records(i), kSerialNo).SetAsInteger(i);
}

// Tenders stored before formulas were locked with their items: when no
// locked item carries the flag yet, every locked item with a formula gets it.
void TDealPaymentData::MarkLockedFormulas()
{
    if (m_items->RecordCount() == 0)
        return;
    const auto lockedWithFormula
        = [](const TndDataRecord& item) { return boolOf(item, kLocked) && !textOf(item, kFormula).isEmpty(); };
    // One flagged item shows that the data already uses the flag. Other locked items without it
    // are then left alone, since their flag may be missing on purpose.
    for (const TndDataRecord* item : m_items->GetRecordList())
        if (lockedWithFormula(*item) && boolOf(*item, kLockedFormula))
            return;
    for (TndDataRecord* item : m_items->GetRecordList())
        if (lockedWithFormula(*item))
            valueOf(*item, kLockedFormula).SetAsBoolean(true);
}

void TDealPaymentData::addMissingIndexes()
{
    if (!m_items->FindIndex(kIndexID))
        m_items->AddIndex(kIndexID, kID);
    if (!m_items->FindIndex(kIndexView))
        m_items->AddIndex(kIndexView, kSerialNo);
}

// The amount cells hold numbers, yet a formula typed into them needs letters too. The accumulated
// amount accepts one set of letters, the start threshold and the limit share another.
void TDealPaymentData::widenInputChars()
{
    widenForFormulas(m_items->FindField(kTotalPrice), kAmountLetters);
    widenForFormulas(m_items->FindField(kStartedPrice), kLimitLetters);
    widenForFormulas(m_items->FindField(kRangePrice), kLimitLetters);
}

void TDealPaymentData::makeViewColumns()
{
    TndViewColumnList& columns = m_view->Columns();
    // The standard columns are made only when the view has none, so a second Open does not add
    // them twice.
    if (columns.Count() == 0) {
        for (const QString& name : { kSerialNo, kID, kName, kIsMinus, kCurTotalPrice, kTotalPrice, kLocked,
                 kStartedPrice, kRangePrice, kEndTotalPrice })
            columns.Add()->SetFieldName(name);
    }
    columns.ResolveFields();
    // The two linked columns are found by name, so this has to follow their creation.
    LinkPhasePay();
}

void TDealPaymentData::LoadDefaultsIfEmpty(const QString& file)
{
    // A single existing item is enough to skip the defaults, so they are never mixed with stored
    // items.
    if (m_items->RecordCount() > 0)
        return;
    const std::vector<DealPaymentDefault> defaults = readDealPaymentFile(file.isEmpty() ? dealPaymentTxtPath() : file);
    for (const DealPaymentDefault& entry : defaults) {
        TndDataRecord* item = m_items->AddRecord(true);
        if (!item)
            continue;
        valueOf(*item, kName).SetAsString(entry.name);
        valueOf(*item, kCalcType).SetAsInteger(entry.calcType);
        valueOf(*item, kIsMinus).SetAsBoolean(entry.isMinus);
        // The threshold and the limit each come as a number or as a formula text. A formula is
        // only stored here; its amount appears when CalculateLimits runs.
        if (entry.startedPrice)
            valueOf(*item, kStartedPrice).SetAsFloat(*entry.startedPrice);
        else
            valueOf(*item, kSFormula).SetAsString(entry.sFormula);
        if (entry.rangePrice)
            valueOf(*item, kRangePrice).SetAsFloat(*entry.rangePrice);
        else
            valueOf(*item, kRFormula).SetAsString(entry.rFormula);
        valueOf(*item, kFormula).SetAsString(entry.formula);
        if (entry.lockedFormula)
            valueOf(*item, kLockedFormula).SetAsBoolean(true);
        valueOf(*item, kPreDefined).SetAsBoolean(entry.preDefined);
        item->EndUpdate();
    }
}

void TDealPaymentData::LinkPhasePay()
{
    TndViewColumn* current = m_view->FindColumn(kCurTotalPrice);
    TndViewColumn* end = m_view->FindColumn(kEndTotalPrice);
    if (!current || !end)
        return;
    TPhasePayData* pay = m_tender.PhasePayData();
    IPaymentPeriod* period = m_tender.ViewedPeriod();
    // All three are needed: the period supplies the stage, and the payment data supplies an open
    // table to look into.
    const bool linked = pay && period && pay->IsOpen();
    const int stage = linked ? period->StageIndex() : 0;
    const auto link = [&](TndViewColumn* column, const QString& resultField) {
        // Both columns look up a row by item ID. Without a period they look into the items
        // themselves, so the current and the end column then both show the item's accumulated
        // amount.
        column->SetLookupDataSet(linked ? &pay->nddPhasePay() : m_items.get());
        column->SetKeyFields(kID);
        column->SetLookupKeyFields(kID);
        column->SetLookupResultField(resultField);
        // Cells already drawn still show the old source, so the column is invalidated after each
        // change of link.
        m_view->NotifyInvalidateColumn(column->FieldName());
    };
    link(current, linked ? TPhasePayData::TotalPriceField(stage) : kTotalPrice);
    link(end, linked ? TPhasePayData::EndTotalPriceField(stage) : kTotalPrice);
}

// ---- the item rules --------------------------------------------------------------

void TDealPaymentData::CalculateLimits()
{
    const int phaseCount = m_tender.PhaseCount();
    // Runs with no period at all, or with exactly one whose audit status is 0. From then on the
    // stored amounts stay fixed, whatever their formulas would give.
    if (!(phaseCount < 1 || (phaseCount == 1 && m_tender.AuditStatus() == 0)))
        return;
    QStringList failures;
    // An empty formula leaves a typed amount alone. Each formula is tried on its own, so a failing
    // threshold does not keep the limit of the same item from being computed.
    const auto calculate = [&](TndDataRecord& item, const QString& formulaField, const QString& amountField) {
        const QString formula = textOf(item, formulaField);
        if (formula.isEmpty())
            return;
        try {
            valueOf(item, amountField).SetAsFloat(m_formula->Calculate(formula, 0));
        } catch (const EFormulaError& error) {
            failures << QStringLiteral("“%1”：%2").arg(textOf(item, kName), error.userMessage());
        }
    };
    for (TndDataRecord* item : m_items->GetRecordList()) {
        if (intOf(*item, kCalcType) != kCalcOrdinary)
            continue;
        calculate(*item, kSFormula, kStartedPrice);
        calculate(*item, kRFormula, kRangePrice);
    }
    // The failed ones keep their amounts; the user learns which and why.
    if (!failures.isEmpty())
        ShowWarning(QStringLiteral("以下合同支付项的起扣金额或付(扣)款限额公式无法计算，仍保留原值：\n")
            + failures.join(QLatin1Char('\n')));
}

bool TDealPaymentData::IsStartReached(int id)
{
    return IsStartReached(*requireItem(id));
}

bool TDealPaymentData::IsStartReached(const TndDataRecord& item)
{
    const double started = StartedPriceOf(item);
    // No threshold means started at once, without asking the ledger.
    if (started == 0)
        return true;
    const double completed = ledgerTotal(kLedgerCompleted);
    // Equality counts, also when the sums carry binary noise.
    return started <= completed || m_tender.DealPayDecimal().TotalPrice().SameValue(started, completed);
}

double TDealPaymentData::LimitAmount(int id, double value, double prevTotal)
{
    return LimitAmount(*requireItem(id), value, prevTotal);
}

// With a limit of 1000 and 900 paid before, a value of 300 is cut to 100 and a value of 50 stays
// 50. Once the plan is reached, the whole remaining 100 is due in either case. A limit of 0 means
// no limit, so a plan has no effect on such an item.
double TDealPaymentData::LimitAmount(const TndDataRecord& item, double value, double prevTotal)
{
    const TndValue* rangeValue = fieldValue(item, m_rangePriceField);
    const double range = rangeValue ? rangeValue->AsFloat() : 0;
    if (range == 0)
        return value;
    const double remaining = range - prevTotal;
    if (IsPlanReached(item))
        return remaining;
    return std::min(value, remaining);
}

// The change measure is a sum, so a quantity change of 200 and a price change of -50 count as 150.
double TDealPaymentData::PlanMeasureTotal(int planSubType)
{
    switch (planSubType) {
    case kPlanCompleted:
        return ledgerTotal(kLedgerCompleted);
    case kPlanContract:
        return ledgerTotal(kLedgerContract);
    case kPlanChange:
        return ledgerTotal(kLedgerQuantityChange) + ledgerTotal(kLedgerPriceChange);
    default:
        return 0;
    }
}

// The deadline column is read as a number of periods or as an amount, depending on the plan type.
// A plan of 3 periods is reached when the third period exists; a plan by amount is reached when
// its ledger total equals or passes the deadline.
bool TDealPaymentData::IsPlanReached(const TndDataRecord& item)
{
    const int planType = intOf(item, kPlanType);
    const double deadline = floatOf(item, kPlanDeadline);
    if (planType == kPlanNone)
        return false;
    if (planType == kPlanByPeriods)
        return m_tender.PhaseCount() >= deadline;
    return PlanMeasureTotal(intOf(item, kPlanSubType)) >= deadline;
}

QString TDealPaymentData::GetPlanText(const TndDataRecord& item, const QString& current)
{
    const int planType = intOf(item, kPlanType);
    const double deadline = floatOf(item, kPlanDeadline);
    if (planType == kPlanNone)
        return QStringLiteral("无");
    // The number of periods is stored as a floating value, so it is rounded to a whole number for
    // the text: 3.0 is shown as 3.
    if (planType == kPlanByPeriods)
        return QStringLiteral("计量期数 >= %1").arg(static_cast<qint64>(std::llround(deadline)));
    const QString amount = QString::number(deadline, 'f', 2);
    switch (intOf(item, kPlanSubType)) {
    case kPlanCompleted:
        return QStringLiteral("累计完成计量金额 >= %1").arg(amount);
    case kPlanContract:
        return QStringLiteral("累计合同计量金额 >= %1").arg(amount);
    case kPlanChange:
        return QStringLiteral("累计变更计量金额 >= %1").arg(amount);
    default:
        return current;
    }
}

double TDealPaymentData::GetStartedPrice(int id)
{
    return floatOf(*requireItem(id), kStartedPrice);
}

void TDealPaymentData::AddToTotalPrice(int id, double delta)
{
    AddToTotalPrice(*requireItem(id), delta);
}

// The caller's record is writable and only the shared reader takes it as const, so casting the
// const away is allowed here. If the fast read finds no value, the column is looked up by name.
void TDealPaymentData::AddToTotalPrice(TndDataRecord& item, double delta)
{
    TndValue* total = const_cast<TndValue*>(fieldValue(item, m_totalPriceField));
    if (!total)
        total = &valueOf(item, kTotalPrice);
    total->SetAsFloat(total->AsFloat() + delta);
}

void TDealPaymentData::SetTotalPrice(int id, double value)
{
    valueOf(*requireItem(id), kTotalPrice).SetAsFloat(value);
}

// Adds up ordinary items only, so the result item, manual items and items outside the payable do
// not enter. With payments of 500 and 300 and a deduction of 100 this gives 800, and
// GetDeductTotal gives 100 with its stored sign.
double TDealPaymentData::GetPayTotal()
{
    double sum = 0;
    for (const TndDataRecord* item : m_items->GetRecordList())
        if (intOf(*item, kCalcType) == kCalcOrdinary && !boolOf(*item, kIsMinus))
            sum += floatOf(*item, kTotalPrice);
    return sum;
}

double TDealPaymentData::GetDeductTotal()
{
    double sum = 0;
    for (const TndDataRecord* item : m_items->GetRecordList())
        if (intOf(*item, kCalcType) == kCalcOrdinary && boolOf(*item, kIsMinus))
            sum += floatOf(*item, kTotalPrice);
    return sum;
}

double TDealPaymentData::GetCalcType2Total()
{
    // Stops at the first manual item in stored order; further ones are not added.
    for (const TndDataRecord* item : m_items->GetRecordList())
        if (intOf(*item, kCalcType) == kCalcManual)
            return floatOf(*item, kTotalPrice);
    return 0;
}

// Walks the view rather than the data set, because the numbers follow display order. Payment,
// deduction, payment become 1, 1, 2; items of other kinds keep whatever number they had.
void TDealPaymentData::NumberLinkSerials()
{
    int payments = 0;
    int deductions = 0;
    for (int row = 0; row < m_view->RecordCount(); ++row) {
        TndDataRecord* item = m_view->Records(row);
        if (intOf(*item, kCalcType) != kCalcOrdinary)
            continue;
        valueOf(*item, kLinkSerialNo).SetAsInteger(boolOf(*item, kIsMinus) ? ++deductions : ++payments);
    }
}

TndDataRecord* TDealPaymentData::FindByName(const QString& name) const
{
    for (TndDataRecord* item : m_items->GetRecordList())
        if (textOf(*item, kName).compare(name, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

TndDataRecord* TDealPaymentData::FindRecord(int id) const
{
    if (!m_items->Active())
        return nullptr;
    // A record dropped without an event (a cancelled add) is no longer at
    // its place in the data set.
    const auto placed
        = [this](const TndDataRecord* item) { return item && m_items->Records(item->RecordNo()) == item; };
    // With a fresh lookup, an unknown ID gives nullptr at once. A hit is returned only if the
    // record still stands at its own position; otherwise the lookup is rebuilt below and asked
    // again.
    if (!m_byIDStale) {
        TndDataRecord* found = m_byID.value(id, nullptr);
        if (!found || placed(found))
            return found;
        m_byIDStale = true;
    }
    if (m_byIDStale) {
        m_byID.clear();
        // The first item of an ID in stored order, as a search would find it.
        for (TndDataRecord* item : m_items->GetRecordList()) {
            // Items without an ID are left out, so a search for 0 does not land on them.
            const TndValue* value = fieldValue(*item, m_idField);
            if (value && !value->IsNull() && !m_byID.contains(value->AsInteger()))
                m_byID.insert(value->AsInteger(), item);
        }
        m_byIDStale = false;
    }
    return m_byID.value(id, nullptr);
}

// For callers that cannot go on without the item: an unknown ID, or a closed data set, raises
// EndDataSet instead of giving nullptr.
TndDataRecord* TDealPaymentData::requireItem(int id) const
{
    TndDataRecord* item = FindRecord(id);
    if (!item)
        throw EndDataSet(QStringLiteral("合同支付项不存在。"), QStringLiteral("DealPayment has no item %1").arg(id));
    return item;
}

// ---- data set events -----------------------------------------------------------

void TDealPaymentData::afterAddRecord(TndDataRecord* record)
{
    m_byIDStale = true;
    int maxID = 0;
    int maxSerial = 0;
    for (const TndDataRecord* other : m_items->GetRecordList()) {
        // The new record is already in the list and must not take part in the search for the
        // maximum.
        if (other == record)
            continue;
        maxID = std::max(maxID, intOf(*other, kID));
        maxSerial = std::max(maxSerial, intOf(*other, kSerialNo));
    }
    valueOf(*record, kID).SetAsInteger(maxID + 1);
    valueOf(*record, kSerialNo).SetAsInteger(maxSerial + 1);
    valueOf(*record, kCreatePhaseID).SetAsInteger(m_tender.PhaseIndex());
}

void TDealPaymentData::afterValueChanged(TndValue* value)
{
    // The lookup is keyed by ID, so a changed ID would leave its record under the old key.
    if (value->Field() == m_idField)
        m_byIDStale = true;
    if (value->Field() != m_isMinusField)
        return;
    // Changing the sign moves an item between payments and deductions, which alters their
    // difference. Only the result item is recalculated, and only if a period's data is open.
    if (TPhasePayData* pay = m_tender.PhasePayData(); pay && pay->IsOpen())
        pay->CalculateResultItem();
}

// Rules are tried in order and the first one names the reason, so an item that is both locked and
// predefined is reported as locked.
QString TDealPaymentData::DeleteRefusal(const TndDataRecord& item) const
{
    const QString name = textOf(item, kName);
    if (boolOf(item, kLocked))
        return QStringLiteral("该支付（扣款）项“%1”已锁定，不可删除！").arg(name);
    if (boolOf(item, kPreDefined))
        return QStringLiteral("此项“%1”为预定义项，不允许删除！").arg(name);
    if (floatOf(item, kTotalPrice) != 0)
        return QStringLiteral("该支付（扣款）项“%1”存在数据，如需删除请先清除本期金额！").arg(name);
    return {};
}

void TDealPaymentData::beforeDeleteRecord(TndDataRecord* record, bool& allow)
{
    // The handler asks DeleteRefusal again, so deletions that do not come from the pane follow the
    // same rules.
    if (const QString refusal = DeleteRefusal(*record); !refusal.isEmpty())
        return RejectWithError(allow, refusal);
    IPaymentPeriod* period = m_tender.ViewedPeriod();
    // The item's data in the connected period is removed together with it. This happens before the
    // deletion, while the record can still give its ID.
    if (TPhasePayData* pay = m_tender.PhasePayData(); pay && period && period->IsConnected())
        pay->DeleteItem(intOf(*record, kID));
}

void TDealPaymentData::TellContractPriceMissing(const QStringList& itemNames)
{
    // An empty list returns before the flag is set, so it does not use up the one message.
    if (m_contractPriceTold || itemNames.isEmpty())
        return;
    m_contractPriceTold = true;
    // The separator closes one quotation and opens the next, and the outer pair completes the
    // ends: A and B become “A”、“B”.
    ShowInfo(QStringLiteral("签约合同价尚未填写（现为 0），%1的公式要用它计算，本期暂按 0 计。\n"
                            "请在“文件”菜单的“项目属性”中填写签约合同价。")
                 .arg(QStringLiteral("“%1”").arg(itemNames.join(QStringLiteral("”、“")))));
}
