#pragma once

#include "project/util/RoundUtils.h"

#include <QString>
#include <memory>
#include <vector>

class IMaterialOwner;
class SqlDatabase;
class TDetailGLRecord;
class TProjectGLRecord;
class TndADOProvider;
class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndMemoryProvider;
class TndValue;
class TndViewColumn;

// The price difference of a material (价差) and the part of it beyond the
// risk range (有效价差), both rounded to the price digits.
struct TMaterialDelta {
    double deltaPrice = 0;
    double validDeltaPrice = 0;
};

// What a material's analysis of the quantity used (实耗) gives: the amount
// of the quantity used at the information price, the quantity and amount of
// the difference to the adjustment quantity, the amount of the price
// difference and the saving.
struct TMaterialUsage {
    double usedTotalPrice = 0;
    double usedQuantityDifference = 0;
    double usedQuantityAmount = 0;
    double deltaAmount = 0;
    double total = 0;
};

// The figures a material's rules read: base price, risk range, information
// price, quantity used and adjustment quantity.
struct TMaterialInputs {
    double basePrice = 0;
    double riskRange = 0;
    double infoPrice = 0;
    double usedQuantity = 0;
    double adjustmentQuantity = 0;
};

// The materials of the price adjustment (调差工料, table ProjectGL) with the
// viewed period's prices and the viewed stage's adjustment from GLPrice: the
// price difference beyond the risk range (价差), the adjustment quantity and
// amount of the measured bills that consume them (材料调差), the analysis of
// the quantity actually used (实耗), the four-row summary and "价差计算".
// Every rounding uses the tender's material digits (GLDecimal); a typed
// figure those digits cannot hold, or one whose results or sums they cannot
// hold, is refused and nothing is stored.
class TProjectGLData
{
public:
    // The rows of the summary (nddGather), by ID.
    enum GatherRow { kGatherAdjustment = 0, kGatherUsedQuantity = 1, kGatherUsedPrice = 2, kGatherSaving = 3 };

    explicit TProjectGLData(IMaterialOwner& owner);
    ~TProjectGLData();
    TProjectGLData(const TProjectGLData&) = delete;
    TProjectGLData& operator=(const TProjectGLData&) = delete;

    // Binds to the main database and loads the materials, adds the indexes
    // idxID and idxCode when missing, opens the view in code order, then
    // loads the viewed period's prices and stage adjustments and builds the
    // summary.
    void Open(SqlDatabase& connection);
    void Close();
    bool IsOpen() const;
    // Writes the materials; while the draft period is open, the last
    // period's price rows are written again from them, and while the
    // measurement is editable, the viewed stage's results with them. All in
    // one transaction: on failure GLPrice and ProjectGL stay as they were.
    void Save();

    // The viewed period's prices and used quantities (a material without a
    // row gets 0 and no date), and the viewed stage's adjustment with the
    // values before the period; value events stay off meanwhile.
    void LoadPhasePrices();
    void LoadStageAdjustments();

    // "价差计算": price differences (while the draft period is open), the
    // stage's sums with every bill's price margin, the price-margin lists,
    // each material's adjustment and analysis (unless the period is
    // read-only) and the summary.
    void CalculatePriceMargin();
    // The adjustment and analysis of the materials of the listed rows.
    void RecalculateMaterials(const std::vector<TDetailGLRecord*>& rows);
    void RecalculateMaterial(int glID);
    // The four summary rows: this period, before it, up to its end and up to
    // the last period.
    void BuildGatherRows();

    // The sum of PM_TotalPrice over all materials, unrounded.
    double GetPriceMarginTotal() const;
    // Another material than except has the code.
    bool CodeExists(int code, const TndDataRecord* except = nullptr) const;
    // The material has rows in DetailGL.
    bool IsMaterialUsed(int id) const;
    TProjectGLRecord* FindRecord(int id) const;
    // Why deleting the material would be refused (bills use it), naming it
    // by code and name; empty when it may go. The delete refuses with the
    // same text; the page asks this before its question.
    QString DeleteRefusal(const TndDataRecord& material) const;
    // A material as messages name it: its code and name.
    static QString Label(const TndDataRecord& material);

    // Algorithm of the valid difference: d := info - base, r := base x risk
    // / 100; d - r above r, d + r below -r, 0 inside (equality included).
    static TMaterialDelta CalcDelta(double basePrice, double riskRange, double infoPrice, const RoundingDigits& digits);
    // The analysis of the quantity used, each figure rounded.
    static TMaterialUsage CalcUsage(const TMaterialInputs& inputs, double deltaPrice, const RoundingDigits& digits);
    // The adjustment amount: quantity x valid difference, rounded.
    static double CalcAdjustmentAmount(double quantity, double validDeltaPrice, const RoundingDigits& digits);

    // The figures the material holds now.
    static TMaterialInputs InputsOf(const TProjectGLRecord& material);
    // The first figure the material digits cannot hold (FigureRangeError)
    // once the material takes the inputs: the inputs, what the rules make
    // of them and the sums of the summary rows. Empty when all fit.
    QString FiguresError(const TProjectGLRecord& material, const TMaterialInputs& inputs) const;

    TndDataSet& nddProjectGL() const { return *m_materials; }
    TndDataView& ndvProjectGL() const { return *m_view; }
    TndDataSet& nddGather() const { return *m_gather; }
    TndDataView& ndvGather() const { return *m_gatherView; }
    IMaterialOwner& Owner() const { return m_owner; }

private:
    class ValueEventsOff;

    void bindEvents();
    void defineGatherFields();
    void addMissingIndexes();
    void makeViewColumns();
    RoundingDigits digits() const;
    std::vector<TProjectGLRecord*> materials() const;

    // Algorithms of one material.
    void calculateDelta(TProjectGLRecord& material);
    void calculateAdjustment(TProjectGLRecord& material, double quantitySum);
    void calculateUsage(TProjectGLRecord& material);
    // Sum of Quantity x the bill's gather quantity over the material's rows.
    double materialQuantitySum(int glID) const;
    void recalculateAllMaterials();
    double lastPeriodTotal(const QString& previousField, const QString& currentField) const;

    // Statements of the save.
    void writePeriodPrices(SqlDatabase& db);
    void writeStageResults(SqlDatabase& db);

    // Data set and view handlers.
    void afterAddRecord(TndDataRecord* record);
    void afterValueChanged(TndValue* value);
    void beforeDeleteRecord(TndDataRecord* record, bool& allow);
    void viewGetText(QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool display);
    void viewSetText(QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool& allow);
    void gatherGetText(QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool display);
    // The code rules of a typed text; false when the edit was refused.
    bool checkCodeText(const QString& text, TProjectGLRecord& material, bool& allow);
    void deleteUncodedRow(TProjectGLRecord& material);

    IMaterialOwner& m_owner;
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_materials;
    std::unique_ptr<TndDataView> m_view;
    std::unique_ptr<TndMemoryProvider> m_gatherProvider;
    std::unique_ptr<TndDataSet> m_gather;
    std::unique_ptr<TndDataView> m_gatherView;
};
