#pragma once

#include "measure/ledger/BillsAmount.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>
#include <optional>

class IPaymentOwner;
class SqlDatabase;
class TDealPaymentEditing;
class TPayFormula;
class TndADOProvider;
class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndField;
class TndValue;
class TndViewColumn;

// The contract payment items of a tender (合同支付项), the table DealPayment of
// the main database: the payments and deductions each period adds to the
// payment certificate, with their formulas, start thresholds (起扣金额), limits
// (付(扣)款限额), accrual plans (计提期限) and accumulated amounts. The module
// answers the item rules the period calculation applies and keeps the edit
// and delete rules of the payment grid, which edits through ndvDealPayment
// (its edit rules are TDealPaymentEditing).
class TDealPaymentData
{
public:
    // CalcType of an item.
    enum CalcKind {
        kCalcOrdinary = 0, // a payment or deduction
        kCalcResult = 1, // payments less deductions of the ordinary items
        kCalcManual = 2, // left alone by the calculation; its formula is not carried on
        kCalcOutside = 3, // calculated, but counted in no total
    };
    // PlanType and PlanSubType.
    enum PlanKind { kPlanNone = 0, kPlanByPeriods = 1 };
    enum PlanMeasure { kPlanCompleted = 0, kPlanContract = 1, kPlanChange = 2 };

    explicit TDealPaymentData(IPaymentOwner& tender);
    ~TDealPaymentData();
    TDealPaymentData(const TDealPaymentData&) = delete;
    TDealPaymentData& operator=(const TDealPaymentData&) = delete;

    // Binds to the main database and loads the items: numbers SerialNo when
    // the stored items have none, marks locked formulas of older files, adds
    // the indexes, lets formulas be typed into the amount cells and opens
    // the view in display order.
    void Open(SqlDatabase& connection);
    bool IsOpen() const;
    // An empty table takes the default items of the file (the program
    // folder's "DealPayment.txt" unless given). A file that cannot be read
    // raises EDealPaymentFile; nothing is added then.
    void LoadDefaultsIfEmpty(const QString& file = {});
    // Points the current and end amount columns at the viewed period's
    // payment table, or back at the items' own amounts without a period.
    void LinkPhasePay();
    void Save();
    void Close();

    // Computes start thresholds and limits from their formulas while no
    // measurement has started (no period, or period 1 still reported).
    void CalculateLimits();

    // The item rules of the period calculation.
    // The start threshold is 0, or the ledger's accumulated completed amount
    // has reached it (equality counts).
    bool IsStartReached(int id);
    bool IsStartReached(const TndDataRecord& item);
    // Without a limit the value itself; else the remainder up to the limit
    // when the plan is reached, otherwise the smaller of value and remainder.
    double LimitAmount(int id, double value, double prevTotal);
    double LimitAmount(const TndDataRecord& item, double value, double prevTotal);
    bool IsPlanReached(const TndDataRecord& item);
    // The ledger's accumulated amount a plan on that measure compares with:
    // the completed amount, the contract amount, or the change amount
    // (quantity and unit-price changes together); 0 for an unknown measure.
    // The deadline dialog checks a new limit against the same amount.
    double PlanMeasureTotal(int planSubType);
    // The plan as a hint text; for an unknown measure the text stays current.
    QString GetPlanText(const TndDataRecord& item, const QString& current = {});

    // Why deleting the item would be refused (locked, from the default list,
    // holding an amount), naming the item; empty when it may go. The delete
    // refuses with the same text; the pane asks this before its question.
    QString DeleteRefusal(const TndDataRecord& item) const;

    double GetStartedPrice(int id);
    // Adds to the accumulated amount without rounding.
    void AddToTotalPrice(int id, double delta);
    void AddToTotalPrice(TndDataRecord& item, double delta);
    void SetTotalPrice(int id, double value);
    // Accumulated amounts of the ordinary payments, of the ordinary
    // deductions, and of the first manual item (0 without one).
    double GetPayTotal();
    double GetDeductTotal();
    double GetCalcType2Total();
    // Report numbering: payments 1, 2, 3 ... and deductions 1, 2, 3 ... of
    // the ordinary items in display order.
    void NumberLinkSerials();
    // The first item in stored order of that name, ignoring case.
    TndDataRecord* FindByName(const QString& name) const;
    TndDataRecord* FindRecord(int id) const;

    // The columns the period calculation reads of every item, read directly.
    int IDOf(const TndDataRecord& item) const;
    int CalcTypeOf(const TndDataRecord& item) const;
    bool IsMinusOf(const TndDataRecord& item) const;
    double StartedPriceOf(const TndDataRecord& item) const;

    // While a batch is open the ledger's totals are read once: the period
    // calculation changes none of them. Nested batches join the outer one.
    void BeginBatch();
    void EndBatch();
    class Batch
    {
    public:
        explicit Batch(TDealPaymentData& items)
            : m_items(items)
        {
            m_items.BeginBatch();
        }
        ~Batch() { m_items.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TDealPaymentData& m_items;
    };

    TndDataSet& nddDealPayment() const { return *m_items; }
    TndDataView& ndvDealPayment() const { return *m_view; }
    TndADOProvider& ndpDealPayment() const { return *m_provider; }
    TPayFormula& PayFormula() const { return *m_formula; }
    IPaymentOwner& Tender() const { return m_tender; }
    // Tells the user, once while the tender is open, that the named items
    // count 0 because their formulas need the contract price, which is
    // still 0, and where to fill it in.
    void TellContractPriceMissing(const QStringList& itemNames);

private:
    void bindEvents();
    void numberSerialsIfMissing();
    void MarkLockedFormulas();
    void addMissingIndexes();
    void widenInputChars();
    void makeViewColumns();
    TndDataRecord* requireItem(int id) const;
    double ledgerTotal(BillsAmount kind);
    void resolveFields();
    const TndValue* fieldValue(const TndDataRecord& item, TndField* field) const;

    // Data set and view handlers.
    void afterAddRecord(TndDataRecord* record);
    void afterValueChanged(TndValue* value);
    void beforeDeleteRecord(TndDataRecord* record, bool& allow);

    IPaymentOwner& m_tender;
    std::unique_ptr<TPayFormula> m_formula;
    bool m_contractPriceTold = false;
    // The payment grid's rules.
    std::unique_ptr<TDealPaymentEditing> m_editing;
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_items;
    std::unique_ptr<TndDataView> m_view;
    // The columns read most, resolved when the items open.
    TndField* m_idField = nullptr;
    TndField* m_calcTypeField = nullptr;
    TndField* m_isMinusField = nullptr;
    TndField* m_totalPriceField = nullptr;
    TndField* m_startedPriceField = nullptr;
    TndField* m_rangePriceField = nullptr;
    // Items by ID, made again after any add, delete or change of an ID.
    mutable QHash<int, TndDataRecord*> m_byID;
    mutable bool m_byIDStale = true;
    int m_batchLevel = 0;
    std::array<std::optional<double>, 5> m_ledgerTotals;
};
