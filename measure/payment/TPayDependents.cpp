/*
 * Remembers which totals the last full calculation read and, as a bit mask for each row, which of
 * them that row depends on. Remember stores this state and Holds tells whether it still fits the
 * stage, the mode and the digits. Read then fetches the present totals and TakeMoved returns the
 * bits of those that changed, ready to be compared with the masks of the rows. Bit n of a mask
 * always stands for element n of Inputs.
 */
#include "measure/payment/TPayDependents.h"

#include "measure/payment/IPaymentOwner.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPayFormula.h"

#include <bit>

namespace
{

// The totals each formula variable reads, in the order of
// TPayFormula::VariablesOf: htj, kgyfk, clyfk, ybbqwc, bqwc.
constexpr unsigned kVariableInputs[] = {
    TPayDependents::kContractPrice,
    TPayDependents::kStartedSubsist,
    TPayDependents::kMaterialSubsist,
    TPayDependents::kChapterTotal,
    TPayDependents::kPeriodCompleted | TPayDependents::kEndCompleted,
};

} // namespace

TPayDependents::TPayDependents(IPaymentOwner& tender, IPaymentPeriod& period)
    : m_tender(tender)
    , m_period(period)
{
}

TPayDependents::Inputs TPayDependents::Read(unsigned mask) const
{
    const bool connected = m_period.IsConnected();
    // Starting from the remembered values makes a total outside the mask compare as unmoved in
    // TakeMoved.
    Inputs inputs = m_inputs;
    const auto read = [&](Input input, const auto& reader) {
        // The position of the single set bit is the array index: kLedgerChange, 1u << 7, goes to
        // element 7. A reader outside the mask is never called.
        if (mask & input)
            inputs[size_t(std::countr_zero(unsigned(input)))] = reader();
    };
    read(kContractPrice, [&] { return m_tender.ContractPrice(); });
    read(kStartedSubsist, [&] { return m_tender.StartedSubsist(); });
    read(kMaterialSubsist, [&] { return m_tender.MaterialSubsist(); });
    // Without a connection the period's totals count as 0, as they do in TPayFormula.
    read(kChapterTotal, [&] { return connected ? m_period.ChapterGatherTotal(1) : 0; });
    read(kPeriodCompleted,
        [&] { return connected ? m_period.StageBillsTotal(StagePeriod::Current, MeasureKind::Gather) : 0; });
    read(
        kEndCompleted, [&] { return connected ? m_period.StageBillsTotal(StagePeriod::End, MeasureKind::Gather) : 0; });
    read(kLedgerContract, [&] { return m_tender.LedgerBillsTotal(BillsAmount::AddDeal); });
    read(kLedgerChange,
        [&] { return m_tender.LedgerBillsTotal(BillsAmount::AddQc) + m_tender.LedgerBillsTotal(BillsAmount::AddPc); });
    read(kLedgerCompleted, [&] { return m_tender.LedgerBillsTotal(BillsAmount::AddGather); });
    read(kPhaseCount, [&] { return double(m_tender.PhaseCount()); });
    return inputs;
}

unsigned TPayDependents::InputsOf(
    const QString& formula, bool stopped, TPayFormula& parser, TDealPaymentData& items, const TndDataRecord& item)
{
    if (stopped)
        return 0;
    unsigned inputs = 0;
    if (!formula.isEmpty()) {
        // Bit v of the result matches entry v of the table: "htj*0.1" sets bit 0 and adds
        // kContractPrice. For bqwc both completion totals are added, since the start price decides
        // later which one is read.
        const unsigned variables = parser.VariablesOf(formula);
        for (int v = 0; v < int(std::size(kVariableInputs)); ++v)
            if (variables & (1u << v))
                inputs |= kVariableInputs[v];
    }
    if (items.StartedPriceOf(item) != 0)
        inputs |= kLedgerCompleted;
    // A plan matters only under a limit; which total it reads is the item's
    // choice, so any of them counts.
    const int planType = PaymentValues::intOf(item, DealPaymentColumns::kPlanType);
    if (PaymentValues::floatOf(item, DealPaymentColumns::kRangePrice) != 0 && planType != TDealPaymentData::kPlanNone)
        inputs |= kLedgerContract | kLedgerChange | kLedgerCompleted | kPhaseCount;
    return inputs;
}

void TPayDependents::Remember(int stage, bool updatesItems, int digits, const Inputs& inputs, std::vector<Row> rows)
{
    m_valid = true;
    m_stage = stage;
    m_updatesItems = updatesItems;
    m_digits = digits;
    m_inputs = inputs;
    m_rows = std::move(rows);
    // The union of all row masks: rows with 0x01 and 0x30 give 0x31.
    m_readByRows = 0;
    for (const Row& row : m_rows)
        m_readByRows |= row.inputs;
}

bool TPayDependents::Holds(int stage, bool updatesItems, int digits) const
{
    return m_valid && m_stage == stage && m_updatesItems == updatesItems && m_digits == digits;
}

unsigned TPayDependents::TakeMoved(const Inputs& now)
{
    unsigned moved = 0;
    // The comparison is exact, without a tolerance, and its negated form makes a NaN count as
    // moved.
    for (int i = 0; i < kInputCount; ++i)
        if (!(now[size_t(i)] == m_inputs[size_t(i)]))
            moved |= 1u << i;
    // Overwriting the remembered totals means that a move is reported once, so the caller has to
    // act on the returned mask.
    m_inputs = now;
    return moved;
}

QStringList TPayDependents::Failures() const
{
    QStringList failures;
    for (const Row& row : m_rows)
        if (!row.failure.isEmpty())
            failures << row.failure;
    return failures;
}
