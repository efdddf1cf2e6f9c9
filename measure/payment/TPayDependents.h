#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class IPaymentOwner;
class IPaymentPeriod;
class TDealPaymentData;
class TPayFormula;
class TndDataRecord;

// What the period's payment items read besides their own rows and items,
// and which item reads what, as the last full calculation left them. A
// measured change then moves some of these totals; only the items that read
// a moved one need calculating again, and they give what a full calculation
// would give, since every other item would read exactly what it read before.
class TPayDependents
{
public:
    // The totals an item's amount can read.
    enum Input : unsigned {
        kContractPrice = 1u << 0, // htj
        kStartedSubsist = 1u << 1, // kgyfk
        kMaterialSubsist = 1u << 2, // clyfk
        kChapterTotal = 1u << 3, // ybbqwc: the period's completion of chapter 100
        kPeriodCompleted = 1u << 4, // bqwc without a start threshold
        kEndCompleted = 1u << 5, // bqwc with a start threshold
        kLedgerContract = 1u << 6, // plans on the accumulated contract amount
        kLedgerChange = 1u << 7, // plans on the accumulated change amount (quantity + price)
        kLedgerCompleted = 1u << 8, // start thresholds, plans on the completion
        kPhaseCount = 1u << 9, // plans by number of periods
    };
    static constexpr int kInputCount = 10;
    using Inputs = std::array<double, kInputCount>;

    // One calculated item of the period: its row, its item, what it reads
    // and why its formula failed last (empty when it did not).
    struct Row {
        TndDataRecord* row = nullptr;
        TndDataRecord* item = nullptr;
        unsigned inputs = 0;
        QString failure;
    };

    TPayDependents(IPaymentOwner& tender, IPaymentPeriod& period);

    // The totals as they stand now; with a mask only those (the others as
    // remembered).
    Inputs Read(unsigned mask = ~0u) const;
    // The totals some remembered row reads.
    unsigned ReadByRows() const { return m_readByRows; }
    // What an item reads: its formula's variables (known once the formula is
    // parsed), the ledger's completion when it has a start threshold, and
    // the measure of its plan when it has a limit. A stopped item reads
    // nothing.
    static unsigned InputsOf(
        const QString& formula, bool stopped, TPayFormula& parser, TDealPaymentData& items, const TndDataRecord& item);

    // After a full calculation at the stage: the rows in calculation order
    // and the totals they read.
    void Remember(int stage, bool updatesItems, int digits, const Inputs& inputs, std::vector<Row> rows);
    // The rows or the items changed otherwise: the next calculation is full.
    void Forget() { m_valid = false; }
    // The remembered state is the one to build on.
    bool Holds(int stage, bool updatesItems, int digits) const;
    // The totals that differ from those remembered; now becomes remembered.
    unsigned TakeMoved(const Inputs& now);
    std::vector<Row>& Rows() { return m_rows; }
    // The failures of all rows, in their order.
    QStringList Failures() const;

private:
    IPaymentOwner& m_tender;
    IPaymentPeriod& m_period;
    bool m_valid = false;
    int m_stage = 0;
    bool m_updatesItems = false;
    int m_digits = 0;
    Inputs m_inputs {};
    std::vector<Row> m_rows;
    unsigned m_readByRows = 0;
};
