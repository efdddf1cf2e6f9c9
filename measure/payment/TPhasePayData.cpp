/*
 * Holds a period's payment rows, one per payment item with a set of columns for each audit stage,
 * and calculates them. CalculateAll works out the rows of ordinary and outside items through
 * calculateItem and remembers what each one read; CalculateDependents then repeats only the rows
 * whose inputs have moved, or falls back to CalculateAll when nothing usable is remembered. Both
 * finish with CalculateResultItem, which sums the ordinary items. A total written while the events
 * are on also updates the row's end amount, so bulk copies switch the events off first. Open must
 * come before the rest, as it finds the columns the other methods use.
 */
#include "measure/payment/TPhasePayData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "measure/TDataSetWatch.h"
#include "measure/payment/IPaymentOwner.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPayDependents.h"
#include "measure/payment/TPayFormula.h"
#include "platform/SqlDatabase.h"
#include "platform/UserInteraction.h"
#include "project/properties/TCalcDecimal.h"
#include "project/schema/FieldName.h"
#include "project/util/Formula.h"
#include "project/util/TLogUtils.h"

#include <QSet>

using namespace PaymentValues;

namespace itemColumns = DealPaymentColumns;
namespace rowColumns = PhasePayColumns;

namespace
{

// FindRecord looks rows up through this index; Open adds it when the data set lacks it.
const QString kIndexID = QStringLiteral("idxID");
const QString kPreviousAlias = QStringLiteral("prevpay");

} // namespace

QString TPhasePayData::TotalPriceField(int stage)
{
    return rowColumns::stageColumn(rowColumns::kTotalPrice, stage);
}

QString TPhasePayData::FormulaField(int stage)
{
    return rowColumns::stageColumn(rowColumns::kFormula, stage);
}

QString TPhasePayData::EndTotalPriceField(int stage)
{
    return rowColumns::stageColumn(rowColumns::kEndTotalPrice, stage);
}

QString TPhasePayData::PreTotalPriceField(int stage)
{
    return rowColumns::stageColumn(rowColumns::kPreTotalPrice, stage);
}

int TPhasePayData::StageOfTotalPriceField(const QString& fieldName)
{
    // What follows the prefix must be a stage number within range: \"0\" gives 0, while an empty
    // rest or letters fail in toInt and give -1.
    if (!fieldName.startsWith(rowColumns::kTotalPrice, Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    const int stage = fieldName.mid(rowColumns::kTotalPrice.size()).toInt(&ok);
    return ok && stage >= 0 && stage < kStageCount ? stage : -1;
}

TPhasePayData::TPhasePayData(IPaymentPeriod& period, IPaymentOwner& tender)
    : m_period(period)
    , m_tender(tender)
    , m_formula(std::make_unique<TPayFormula>(tender, &tender.DealPayDecimal()))
    , m_provider(std::make_unique<TndADOProvider>())
    , m_rows(std::make_unique<TndDataSet>(QStringLiteral("nddPhasePay")))
{
    m_provider->SetTableName(PhasePayColumns::kTable);
    m_rows->SetProvider(m_provider.get());
    attachEvents();
    // Made before the two watches, because their callbacks call Forget on it.
    m_dependents = std::make_unique<TPayDependents>(tender, period);
    m_rowsWatch = std::make_unique<TDataSetWatch>(
        m_rows.get(), [this](const TndValue* value, const TndDataRecord*) { rowsOrItemsChanged(value, false); });
    m_itemsWatch = std::make_unique<TDataSetWatch>(&tender.DealPaymentData().nddDealPayment(),
        [this](const TndValue* value, const TndDataRecord*) { rowsOrItemsChanged(value, true); });
}

TPhasePayData::~TPhasePayData()
{
    // The watches go first, so that taking down the rows can no longer call back into this object.
    // The rows go before the provider they were given.
    m_itemsWatch.reset();
    m_rowsWatch.reset();
    m_rows.reset();
    m_provider.reset();
}

// Rows or items changed other than by the calculation: what the last
// calculation left is no longer what the next builds on. An item's
// accumulated amount is no input of the calculation.
void TPhasePayData::rowsOrItemsChanged(const TndValue* value, bool items)
{
    // Writes made during a calculation are its own results and must not discard what it is about
    // to remember.
    if (m_calculating > 0)
        return;
    if (items && value && isField(value->FieldName(), itemColumns::kTotalPrice))
        return;
    m_dependents->Forget();
}

void TPhasePayData::attachEvents()
{
    m_rows->BeforeValueChange
        = [this](TndValue* value, const QVariant& newValue, bool& allow) { beforeValueChange(value, newValue, allow); };
    m_rows->AfterValueChanged = [this](TndValue* value) { afterValueChanged(value); };
}

void TPhasePayData::detachEvents()
{
    m_rows->BeforeValueChange = nullptr;
    m_rows->AfterValueChanged = nullptr;
}

void TPhasePayData::DisableEvents()
{
    // The calls nest: only the first one detaches the handlers and opens the update.
    if (m_eventsOff++ == 0) {
        m_rows->BeginUpdate();
        detachEvents();
    }
}

void TPhasePayData::EnableEvents()
{
    // Only the call that brings the counter back to 0 attaches the handlers again: after two
    // DisableEvents and one EnableEvents they are still off. A surplus call does nothing.
    if (m_eventsOff > 0 && --m_eventsOff == 0) {
        attachEvents();
        m_rows->EndUpdate();
    }
}

// ---- open, save ----------------------------------------------------------------

void TPhasePayData::Open(SqlDatabase& connection)
{
    m_provider->SetConnection(&connection);
    // The steps build on each other: the columns can be found only in an open data set, and
    // widening the input, creating rows and calculating all use the columns found by
    // resolveFields.
    m_rows->Open();
    addMissingIndex();
    resolveFields();
    widenInputChars();
    // An empty table is filled from the tender's items. In a period that is read-only or not the
    // viewed one CalculateAll returns at once, and the rows keep just the amounts brought forward.
    if (m_rows->RecordCount() == 0) {
        createRowsFromItems();
        CalculateAll();
    }
}

bool TPhasePayData::IsOpen() const
{
    return m_rows->Active();
}

void TPhasePayData::Save()
{
    m_rows->Save();
}

void TPhasePayData::Close()
{
    m_rows->Close();
}

void TPhasePayData::addMissingIndex()
{
    if (!m_rows->FindIndex(kIndexID))
        m_rows->AddIndex(kIndexID, rowColumns::kID);
}

void TPhasePayData::resolveFields()
{
    const auto field = [this](const QString& name) {
        TndField* found = m_rows->FindField(name);
        // A missing column stops the open here with its name, so the later code can use the stored
        // fields without testing them.
        if (!found)
            throw EndDataSet(QStringLiteral("Can not find field '%1'").arg(name));
        return found;
    };
    m_id = field(rowColumns::kID);
    m_stopCalc = field(rowColumns::kStopCalc);
    for (int stage = 0; stage < kStageCount; ++stage) {
        m_stages[stage] = { field(TotalPriceField(stage)), field(FormulaField(stage)), field(EndTotalPriceField(stage)),
            field(PreTotalPriceField(stage)) };
    }
}

void TPhasePayData::widenInputChars()
{
    for (const StageFields& stage : m_stages)
        widenForFormulas(stage.total, kAmountLetters);
}

void TPhasePayData::createRowsFromItems()
{
    const EventsOff off(*this);
    for (TndDataRecord* item : m_tender.DealPaymentData().nddDealPayment().GetRecordList()) {
        TndDataRecord* row = m_rows->AddRecord();
        // What the item has accumulated so far is the amount before this period. An item at 500
        // starts with 500 as previous and as end amount, since the period has added nothing yet.
        const double total = floatOf(*item, itemColumns::kTotalPrice);
        value(row, m_id)->SetAsInteger(intOf(*item, itemColumns::kID));
        value(row, m_stages[0].end)->SetAsFloat(total);
        value(row, m_stages[0].pre)->SetAsFloat(total);
        value(row, m_stages[0].formula)->SetAsString(textOf(*item, itemColumns::kFormula));
        value(row, m_stopCalc)->SetAsBoolean(boolOf(*item, itemColumns::kStopCalc));
    }
}

// ---- rows ----------------------------------------------------------------------

TndDataRecord* TPhasePayData::AddRecord(int id)
{
    TndDataRecord* row = m_rows->AddRecord();
    if (row)
        value(row, m_id)->SetAsInteger(id);
    return row;
}

TndDataRecord* TPhasePayData::FindRecord(int id) const
{
    // Also nullptr while the rows are closed or the index is not there yet, so callers need no
    // test of their own before asking.
    if (!m_rows->Active() || !m_rows->FindIndex(kIndexID))
        return nullptr;
    return m_rows->FindKey(kIndexID, id);
}

void TPhasePayData::DeleteItem(int id)
{
    if (TndDataRecord* row = FindRecord(id))
        m_rows->DeleteRecord(row);
}

TndValue* TPhasePayData::value(TndDataRecord* row, TndField* field) const
{
    // The position is the quick way to the value. It is trusted only if the value found there
    // belongs to the wanted field; otherwise the value is looked up by name.
    TndValue* found = row->Values(field->Index());
    return found && found->Field() == field ? found : row->ValueByName(field->FieldName());
}

double TPhasePayData::amount(TndDataRecord* row, TndField* field) const
{
    const TndValue* found = value(row, field);
    return found ? found->AsFloat() : 0;
}

void TPhasePayData::setAmount(TndDataRecord* row, TndField* field, double newAmount)
{
    value(row, field)->SetAsFloat(newAmount);
}

// ---- calculation ---------------------------------------------------------------

bool TPhasePayData::updatesItems() const
{
    // The items' accumulated amounts belong to the viewed period of a tender that may be changed.
    // Any other period keeps its results to its own rows.
    return m_period.IsViewedPeriod() && !m_tender.IsMeasureReadOnly();
}

void TPhasePayData::CalculateAll()
{
    if (!m_rows->Active() || m_period.IsReadOnly() || !m_period.IsViewedPeriod())
        return;
    // Every item without a row gets one; counting rows would miss them when
    // rows of deleted items are left over.
    TDealPaymentData& items = m_tender.DealPaymentData();
    // With items 1, 2, 3 and rows 1, 2, 9 both counts are 3, yet item 3 has no row; comparing the
    // IDs finds it.
    QSet<int> rowIDs;
    rowIDs.reserve(m_rows->RecordCount());
    for (const TndDataRecord* row : m_rows->GetRecordList())
        rowIDs.insert(value(const_cast<TndDataRecord*>(row), m_id)->AsInteger());
    for (const TndDataRecord* item : items.nddDealPayment().GetRecordList())
        if (const int id = items.IDOf(*item); !rowIDs.contains(id))
            AddRecord(id);

    const int stage = m_period.StageIndex();
    // The totals the formulas and thresholds read stay as they are while the
    // items are calculated, and the result item follows once at the end.
    const Calculating calculating(*this);
    const TPayFormula::Batch batch(*m_formula);
    const TDealPaymentData::Batch itemsBatch(items);
    std::vector<TPayDependents::Row> calculated;
    {
        // The inner scope has to close before CalculateResultItem is called below, because that
        // method does nothing while the result is deferred.
        const ResultDeferred deferred(*this);
        for (TndDataRecord* row : m_rows->GetRecordList()) {
            TndDataRecord* item = items.FindRecord(value(row, m_id)->AsInteger());
            if (!item) // an item deleted while another period was open
                continue;
            const int calcType = items.CalcTypeOf(*item);
            // The result item gets its sum afterwards, and a manual item keeps the amount it has.
            if (calcType != TDealPaymentData::kCalcOrdinary && calcType != TDealPaymentData::kCalcOutside)
                continue;
            // What the item reads is noted next to its failure text, so that CalculateDependents
            // can choose rows by their inputs and still report the failures of rows it did not
            // repeat.
            TPayDependents::Row entry { row, item,
                TPayDependents::InputsOf(value(row, m_stages[stage].formula)->AsString(),
                    value(row, m_stopCalc)->AsBoolean(), *m_formula, items, *item),
                calculateItem(row, item, stage) };
            calculated.push_back(std::move(entry));
        }
    }
    CalculateResultItem();
    m_lastCalculated = int(calculated.size());
    // Stage, updatesItems and rounding digits form the key that Holds tests later: if one of them
    // differs, the remembered rows are not used. The entries point straight at row and item
    // records, so they must be forgotten when those records change from outside.
    m_dependents->Remember(stage, updatesItems(), m_tender.DealPayDecimal().TotalPrice().Digits(), m_dependents->Read(),
        std::move(calculated));
    reportFailures(m_dependents->Failures());
}

void TPhasePayData::CalculateDependents()
{
    if (!m_rows->Active() || m_period.IsReadOnly() || !m_period.IsViewedPeriod())
        return;
    const int stage = m_period.StageIndex();
    // Nothing fitting is remembered, for example after a row was edited or another stage was
    // chosen, so the full calculation runs and remembers anew.
    if (!m_dependents->Holds(stage, updatesItems(), m_tender.DealPayDecimal().TotalPrice().Digits())) {
        CalculateAll();
        return;
    }
    m_lastCalculated = 0;
    // The result has one bit for each input that moved since the last reading. With 0 the rows are
    // still right and nothing is written.
    const unsigned moved = m_dependents->TakeMoved(m_dependents->Read(m_dependents->ReadByRows()));
    if (moved == 0)
        return;
    const Calculating calculating(*this);
    const TPayFormula::Batch batch(*m_formula);
    const TDealPaymentData::Batch itemsBatch(m_tender.DealPaymentData());
    {
        const ResultDeferred deferred(*this);
        for (TPayDependents::Row& entry : m_dependents->Rows()) {
            // Inputs are compared bit by bit: with moved 4, an entry with inputs 5 (4 + 1) is
            // calculated again and one with inputs 1 is skipped.
            if (!(entry.inputs & moved))
                continue;
            entry.failure = calculateItem(entry.row, entry.item, stage);
            ++m_lastCalculated;
        }
    }
    CalculateResultItem();
    // If no row was repeated, no failure can have changed, and there is nothing to report.
    if (m_lastCalculated > 0)
        reportFailures(m_dependents->Failures());
}

// Writes the row's total and end amount for the stage and returns the failure text. The text is
// empty on success, for a stopped item, for an item without a formula, and when only the contract
// price is missing.
QString TPhasePayData::calculateItem(TndDataRecord* row, TndDataRecord* item, int stage)
{
    const StageFields& fields = m_stages[stage];
    const TDecimal& rounding = m_tender.DealPayDecimal().TotalPrice();
    TDealPaymentData& items = m_tender.DealPaymentData();
    const double previous = amount(row, fields.pre);
    QString failure;
    if (value(row, m_stopCalc)->AsBoolean()) {
        // A stopped item pays nothing this period, so its end amount below is the rounded previous
        // amount.
        setAmount(row, fields.total, 0);
    } else {
        double itemAmount = 0;
        const QString formula = value(row, fields.formula)->AsString();
        if (!formula.isEmpty()) {
            // The start threshold counts only while the item has no previous amount.
            const double startedPrice = rounding.RoundValue(previous) != 0 ? 0 : items.StartedPriceOf(*item);
            try {
                itemAmount = m_formula->Calculate(formula, startedPrice);
            } catch (const EFormulaError& error) {
                // The item counts 0 this period; a new tender without its
                // contract price is no fault of the formula.
                const QString name = textOf(*item, itemColumns::kName);
                // These names are gathered over the whole run and handed on together by
                // reportFailures, so they do not appear among the formula failures.
                if (m_formula->FailsForMissingContractPrice(formula, startedPrice))
                    m_waitingForContractPrice << name;
                else
                    failure = QStringLiteral("“%1”：%2").arg(name, error.userMessage());
            }
        }
        // Below its start condition an item pays 0 whatever its formula gives. Otherwise
        // LimitAmount gets the previous amount too, as it stood before this period.
        setAmount(row, fields.total, items.IsStartReached(*item) ? items.LimitAmount(*item, itemAmount, previous) : 0);
    }
    // The sum is rounded again because adding two rounded doubles can leave a tail: 0.1 + 0.2
    // gives 0.30000000000000004, which two digits bring back to 0.3.
    setAmount(row, fields.end, rounding.RoundValue(previous + amount(row, fields.total)));
    return failure;
}

void TPhasePayData::CalculateResultItem()
{
    // During the row loops this returns at once, so the sum is not formed again after each row.
    if (!m_rows->Active() || m_resultDeferred > 0)
        return;
    TDealPaymentData& items = m_tender.DealPaymentData();
    const StageFields& fields = m_stages[m_period.StageIndex()];
    TndDataRecord* resultRow = nullptr;
    double sum = 0;
    for (TndDataRecord* row : m_rows->GetRecordList()) {
        const TndDataRecord* item = items.FindRecord(value(row, m_id)->AsInteger());
        if (!item)
            continue;
        const int calcType = items.CalcTypeOf(*item);
        // The first result row found takes the sum; a further one is passed over and not added in
        // either. Outside and manual items do not count. Ordinary items of 1000 and 200, the
        // second marked as minus, give 800.
        if (calcType == TDealPaymentData::kCalcResult && !resultRow)
            resultRow = row;
        else if (calcType == TDealPaymentData::kCalcOrdinary)
            sum += items.IsMinusOf(*item) ? -amount(row, fields.total) : amount(row, fields.total);
    }
    if (!resultRow)
        return;
    setAmount(resultRow, fields.total, sum);
    setAmount(resultRow, fields.end, amount(resultRow, fields.pre) + amount(resultRow, fields.total));
}

double TPhasePayData::GetPayTotal(int kind)
{
    if (!m_rows->Active() || kind < 1 || kind > 3)
        return 0;
    // Reads the columns of the latest audit round, whereas CalculateResultItem uses the stage
    // being viewed. The clamp keeps the index inside the stage columns.
    const StageFields& fields = m_stages[std::clamp(m_period.GetAuditCount(), 0, kStageCount - 1)];
    // Kind 1 is the period's own amount, 2 the amount to its end and 3 the amount before it; other
    // kinds have already returned 0.
    TndField* column = kind == 1 ? fields.total : kind == 2 ? fields.end : fields.pre;
    TDealPaymentData& items = m_tender.DealPaymentData();
    double sum = 0;
    for (TndDataRecord* row : m_rows->GetRecordList()) {
        const TndDataRecord* item = items.FindRecord(value(row, m_id)->AsInteger());
        // The total is summed from the ordinary items and not read from the result row, so it is
        // also there in a tender without a result item.
        if (!item || items.CalcTypeOf(*item) != TDealPaymentData::kCalcOrdinary)
            continue;
        sum += items.IsMinusOf(*item) ? -amount(row, column) : amount(row, column);
    }
    return sum;
}

void TPhasePayData::reportFailures(QStringList failures)
{
    m_tender.DealPaymentData().TellContractPriceMissing(m_waitingForContractPrice);
    m_waitingForContractPrice.clear();
    for (const QString& failure : failures)
        WriteLog(QStringLiteral("Calculate Phase Pay --> %1").arg(failure));
    // Compared before the old list is replaced. Each run writes its failures to the log, but the
    // user is warned only when the list differs from the last one, so editing quantities with one
    // broken formula does not bring up the same message each time.
    const bool changed = failures != m_failures;
    m_failures = std::move(failures);
    if (changed && !m_failures.isEmpty())
        ShowWarning(
            QStringLiteral("以下合同支付项的公式无法计算，本期金额按零计：\n") + m_failures.join(QLatin1Char('\n')));
}

// ---- value events --------------------------------------------------------------

int TPhasePayData::stageOfTotal(const TndValue* changed) const
{
    // The columns resolved on open are those of every row.
    if (!m_id)
        return StageOfTotalPriceField(changed->FieldName());
    const TndField* field = changed->Field();
    for (int stage = 0; stage < kStageCount; ++stage)
        if (m_stages[size_t(stage)].total == field)
            return stage;
    return -1;
}

void TPhasePayData::beforeValueChange(TndValue* changing, const QVariant&, bool&)
{
    if (stageOfTotal(changing) >= 0)
        m_oldAmount = changing->AsFloat();
}

void TPhasePayData::afterValueChanged(TndValue* changed)
{
    const int stage = stageOfTotal(changed);
    if (stage >= 0) {
        TndDataRecord* row = changed->DataRecord();
        const double newAmount = changed->AsFloat();
        // An amount typed into the cell takes this path too: with 300 before the period and 50
        // entered, the end amount becomes 350.
        setAmount(row, m_stages[stage].end, amount(row, m_stages[stage].pre) + newAmount);
        // A period that may not update the items changes only its own row, and so does a row whose
        // item has been deleted.
        if (updatesItems())
            if (TndDataRecord* item = m_tender.DealPaymentData().FindRecord(value(row, m_id)->AsInteger()))
                m_tender.DealPaymentData().AddToTotalPrice(*item, newAmount - m_oldAmount);
    }
    CalculateResultItem();
}

// ---- new audit rounds and periods ----------------------------------------------

void TPhasePayData::CopyPreviousStage()
{
    // The audit count already includes the new round and is therefore the index of its columns:
    // with a count of 1, stage 0 is copied to stage 1. A count of 0 has no stage to copy from and
    // raises the error, as does one beyond the last column set.
    const int stage = m_period.GetAuditCount();
    if (stage < 1 || stage >= kStageCount)
        throw EndDataSet(QStringLiteral("本期的审核轮次超出合同支付表所能保存的范围。"),
            QStringLiteral("PhasePay has no columns for stage %1").arg(stage));
    const StageFields& to = m_stages[stage];
    const StageFields& from = m_stages[stage - 1];
    // With the events on, each copied total would look like a new payment and be added to its
    // item's accumulated amount once more.
    const EventsOff off(*this);
    for (TndDataRecord* row : m_rows->GetRecordList()) {
        // Amounts and formula all go as text, so one loop serves the four columns.
        for (auto [target, source] : { std::pair { to.total, from.total }, std::pair { to.formula, from.formula },
                 std::pair { to.end, from.end }, std::pair { to.pre, from.pre } })
            value(row, target)->SetAsString(value(row, source)->AsString());
    }
}

void TPhasePayData::CopyFromPreviousPhase(const QString& file, int stage)
{
    // The stage becomes part of the column names in the SQL below, so it is checked before the
    // database is touched.
    if (stage < 0 || stage >= kStageCount)
        throw EndDataSet(QStringLiteral("上期的审核轮次超出合同支付表所能保存的范围。"),
            QStringLiteral("PhasePay has no columns for stage %1").arg(stage));
    SqlDatabase& db = m_period.GetConnection();
    std::exception_ptr failure;
    try {
        // The previous period's file is attached only for the length of this block, so it is no
        // longer in use when the rows are read again.
        const SqlAttachment attached(db, file, kPreviousAlias);
        // The end amount of the previous period's given stage goes into two columns: if it was
        // 1200, the new period starts with 1200 before it and 1200 at its end. The period's own
        // total is not filled here.
        db.execute(QStringLiteral("INSERT INTO PhasePay (ID, PreTotalPrice0, EndTotalPrice0, Formula0, StopCalc) "
                                  "SELECT ID, %1, %1, %2, StopCalc FROM %3.PhasePay")
                       .arg(EndTotalPriceField(stage), FormulaField(stage), kPreviousAlias));
    } catch (...) {
        // The error is held back so that the rows in memory are first read again from the table;
        // it is thrown on at the end.
        failure = std::current_exception();
    }
    // Whatever the table holds now is what the period starts from.
    m_rows->Refresh();
    dropCarriedFormulas();
    // After a failed copy the rows may not hold the amounts brought forward, so the items keep
    // their accumulated amounts.
    if (!failure)
        resetItemsToPrevious(0);
    if (failure)
        std::rethrow_exception(failure);
}

void TPhasePayData::dropCarriedFormulas()
{
    TDealPaymentData& items = m_tender.DealPaymentData();
    const EventsOff off(*this);
    for (TndDataRecord* row : m_rows->GetRecordList()) {
        TndValue* formula = value(row, m_stages[0].formula);
        const TndDataRecord* item = items.FindRecord(value(row, m_id)->AsInteger());
        const bool manual = item && intOf(*item, itemColumns::kCalcType) == TDealPaymentData::kCalcManual;
        // A formula without variables is a fixed amount meant for the period it was entered in:
        // \"5000\" would be paid again in each new period, while \"bqwc*0.1\" follows the new
        // completion and stays. A manual item loses its formula in either case. A row without an
        // item is judged by its formula alone.
        if (manual || !PayVariables::UsesAny(formula->AsString()))
            formula->Clear();
    }
}

// The rows were replaced: each item's accumulated amount starts again from
// the amount it brings into this period, so that what was calculated on the
// replaced rows is not counted twice.
void TPhasePayData::resetItemsToPrevious(int stage)
{
    // If the period may not write to the items, their accumulated amounts stay as they are.
    if (!updatesItems())
        return;
    TDealPaymentData& items = m_tender.DealPaymentData();
    for (TndDataRecord* row : m_rows->GetRecordList()) {
        const int id = value(row, m_id)->AsInteger();
        // For example, an item stands at 1500, of which 300 came from the replaced rows. It is set
        // back to the 1200 brought forward, and a new calculation of 300 leads to 1500 again, not
        // to 1800.
        if (items.FindRecord(id))
            items.SetTotalPrice(id, amount(row, m_stages[stage].end));
    }
}
