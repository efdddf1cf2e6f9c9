#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class IPaymentOwner;
class IPaymentPeriod;
class SqlDatabase;
class TDataSetWatch;
class TPayDependents;
class TPayFormula;
class TndADOProvider;
class TndDataRecord;
class TndDataSet;
class TndField;
class TndValue;

// The payment items of one measurement period, the table PhasePay of the
// period database: per item and audit stage its amount of this period
// (TotalPrice<s>), the formula or number typed for it (Formula<s>), its
// amount before this period (PreTotalPrice<s>) and to its end
// (EndTotalPrice<s>), for the stages 0 (the contractor's report) to 14. It
// runs the period calculation "计算本期合同支付" and carries every change of an
// amount into the items' accumulated amounts while the period is the one
// being measured.
class TPhasePayData
{
public:
    // Stages 0 .. 14: a period holds at most 14 audit rounds.
    static constexpr int kStageCount = 15;

    // The names of the four stage columns.
    static QString TotalPriceField(int stage);
    static QString FormulaField(int stage);
    static QString EndTotalPriceField(int stage);
    static QString PreTotalPriceField(int stage);
    // The stage of a column named TotalPrice<s>; -1 for any other name.
    static int StageOfTotalPriceField(const QString& fieldName);

    TPhasePayData(IPaymentPeriod& period, IPaymentOwner& tender);
    ~TPhasePayData();
    TPhasePayData(const TPhasePayData&) = delete;
    TPhasePayData& operator=(const TPhasePayData&) = delete;

    // Binds to the period database and loads the rows; an empty table gets
    // one row per payment item and is calculated.
    void Open(SqlDatabase& connection);
    bool IsOpen() const;
    void Save();
    void Close();

    // A new row for the item (value events run), returned.
    TndDataRecord* AddRecord(int id);
    TndDataRecord* FindRecord(int id) const;
    // Drops the row of an item that is being deleted.
    void DeleteItem(int id);

    // The period calculation at the viewed stage. Nothing when the viewed
    // stage is read-only or this is not the viewed period. A formula that
    // cannot be evaluated gives its item 0 this period; the names and reasons
    // are kept in LastFailures, and a warning lists them whenever that list
    // changes (not at every recalculation).
    void CalculateAll();
    // A measured value changed: only the items whose amount reads a total
    // that moved since the last calculation (a formula's variables, a start
    // threshold or a plan on the ledger's totals) are calculated again, with
    // the results CalculateAll would give. When the rows or the items were
    // changed otherwise since the last calculation, CalculateAll runs.
    void CalculateDependents();
    // The items the last calculation calculated (for the benchmarks' notes).
    int LastCalculatedItems() const { return m_lastCalculated; }
    // The result item's amount: the ordinary payments less the ordinary
    // deductions, unrounded.
    void CalculateResultItem();
    // At the latest stage, over the ordinary items, deductions subtracted:
    // kind 1 this period, 2 to its end, 3 before it.
    double GetPayTotal(int kind);
    const QStringList& LastFailures() const { return m_failures; }

    // A new audit round n = AuditCount: its columns start as copies of
    // round n - 1.
    void CopyPreviousStage();
    // A new period starts from the previous one: every item's previous and
    // end amounts are the previous period's end amounts at its stage, with
    // its formula and stop flag; formulas without a variable and those of
    // manual items are dropped. file is a plain copy of the previous period
    // database. The rows are reloaded also when the copy fails, whose error
    // then reaches the caller; the caller calculates afterwards.
    void CopyFromPreviousPhase(const QString& file, int stage);

    TndDataSet& nddPhasePay() const { return *m_rows; }
    TndADOProvider& ndpPhasePay() const { return *m_provider; }
    TPayFormula& PayFormula() const { return *m_formula; }
    IPaymentPeriod& Period() const { return m_period; }

    // Switches the value events off for bulk work (BeginUpdate of the data
    // set too) and back on, also after an error.
    void DisableEvents();
    void EnableEvents();
    class EventsOff
    {
    public:
        explicit EventsOff(TPhasePayData& data)
            : m_data(data)
        {
            m_data.DisableEvents();
        }
        ~EventsOff() { m_data.EnableEvents(); }
        EventsOff(const EventsOff&) = delete;
        EventsOff& operator=(const EventsOff&) = delete;

    private:
        TPhasePayData& m_data;
    };

private:
    struct StageFields {
        TndField* total = nullptr;
        TndField* formula = nullptr;
        TndField* end = nullptr;
        TndField* pre = nullptr;
    };

    void addMissingIndex();
    void widenInputChars();
    void resolveFields();
    void createRowsFromItems();
    void attachEvents();
    void detachEvents();
    // The item's accumulated amount follows this period: the viewed,
    // editable last period only.
    bool updatesItems() const;
    // The item's amount and end amount at the stage; the reason when its
    // formula could not be evaluated.
    QString calculateItem(TndDataRecord* row, TndDataRecord* item, int stage);
    void reportFailures(QStringList failures);
    void resetItemsToPrevious(int stage);
    void dropCarriedFormulas();

    TndValue* value(TndDataRecord* row, TndField* field) const;
    double amount(TndDataRecord* row, TndField* field) const;
    void setAmount(TndDataRecord* row, TndField* field, double value);

    // While the period calculation runs, the result item waits for its end.
    class ResultDeferred
    {
    public:
        explicit ResultDeferred(TPhasePayData& data)
            : m_data(data)
        {
            ++m_data.m_resultDeferred;
        }
        ~ResultDeferred() { --m_data.m_resultDeferred; }
        ResultDeferred(const ResultDeferred&) = delete;
        ResultDeferred& operator=(const ResultDeferred&) = delete;

    private:
        TPhasePayData& m_data;
    };

    void beforeValueChange(TndValue* value, const QVariant& newValue, bool& allow);
    void afterValueChanged(TndValue* value);
    // The stage whose TotalPrice<s> the value is; -1 for another column.
    int stageOfTotal(const TndValue* value) const;

    // While the calculation writes, the watches of rows and items keep quiet.
    class Calculating
    {
    public:
        explicit Calculating(TPhasePayData& data)
            : m_data(data)
        {
            ++m_data.m_calculating;
        }
        ~Calculating() { --m_data.m_calculating; }
        Calculating(const Calculating&) = delete;
        Calculating& operator=(const Calculating&) = delete;

    private:
        TPhasePayData& m_data;
    };
    void rowsOrItemsChanged(const TndValue* value, bool items);

    IPaymentPeriod& m_period;
    IPaymentOwner& m_tender;
    std::unique_ptr<TPayFormula> m_formula;
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_rows;
    std::array<StageFields, kStageCount> m_stages;
    TndField* m_id = nullptr;
    TndField* m_stopCalc = nullptr;
    double m_oldAmount = 0;
    int m_eventsOff = 0;
    int m_resultDeferred = 0;
    int m_calculating = 0;
    int m_lastCalculated = 0;
    QStringList m_failures;
    // The items of the running calculation that count 0 only because the
    // contract price is still 0.
    QStringList m_waitingForContractPrice;
    // What the calculation reads besides the rows and the items, and which
    // item reads what.
    std::unique_ptr<TPayDependents> m_dependents;
    std::unique_ptr<TDataSetWatch> m_rowsWatch;
    std::unique_ptr<TDataSetWatch> m_itemsWatch;
};
