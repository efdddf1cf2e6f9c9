#pragma once

// One tender's measurement over databases of its own: the ledger's data set
// with a compile view and tree, the measurement module and the stage module
// of one audit round, with an owner whose digits, period state and
// neighbours the tests set, and neighbours that record what reaches them.

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/changes/IChangeOrderPicker.h"
#include "measure/changes/TBGLSelectInfo.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageData.h"
#include "measure/measurement/TStageValueChange.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TCalcDecimal.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "tools/TenderGenerator.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// ---- neighbours that record

// What reached the neighbours, in order: "payment 101", "certificates 101",
// "materials 101".
using NeighbourLog = QStringList;

struct RecordingPayment final : IPhasePayHook {
    NeighbourLog* log = nullptr;
    int calls = 0; // measured changes that reached the payment
    int fullCalls = 0; // full calculations
    QList<TStageValueChange> changes;
    void CalculateAll() override { ++fullCalls; }
    void StageValueChanged(const TStageValueChange& change) override
    {
        ++calls;
        changes.append(change);
        if (log)
            log->append(QStringLiteral("payment %1").arg(change.billsID));
    }
};

struct FakeMaterials final : IMaterialHook {
    NeighbourLog* log = nullptr;
    QHash<int, double> deltaSums; // per bill: sum of Quantity x ValidDeltaPrice
    QList<int> quantityChanges;
    double BillsMaterialDeltaSum(int billsID) const override { return deltaSums.value(billsID); }
    void BillsQuantityChanged(int billsID) override
    {
        quantityChanges.append(billsID);
        if (log)
            log->append(QStringLiteral("materials %1").arg(billsID));
    }
    std::optional<double> adjustmentTotal; // the materials' adjustment; none without materials
    std::optional<double> MaterialAdjustmentTotal() const override { return adjustmentTotal; }
    void CalculatePriceMargin() override { }
};

struct RecordingChangeOrders final : IChangeOrderHook {
    // "release codes|nums -> take codes|nums" per call.
    QStringList applied;
    void ApplySelection(const TBGLSelectInfo& oldInfo, const TBGLSelectInfo& newInfo) override
    {
        applied.append(QStringLiteral("%1|%2 -> %3|%4")
                           .arg(oldInfo.GetBGLCodeText(), oldInfo.GetBGLNumText(), newInfo.GetBGLCodeText(),
                               newInfo.GetBGLNumText()));
    }
};

struct FakeCertificates final : ICertificateHook {
    NeighbourLog* log = nullptr;
    QSet<int> bills;
    bool HasCertificate(int billsID) const override { return bills.contains(billsID); }
    void StageValueChanged(const TStageValueChange& change) override
    {
        if (log)
            log->append(QStringLiteral("certificates %1").arg(change.billsID));
    }
};

// The change-order picker answered from a script: each answer is the code
// and number texts to choose, or nullopt to cancel. Every call is recorded
// as "quantity: codes|nums -> new quantity". An unscripted call fails the
// test and cancels.
class ScriptedChangeOrderPicker final : public IChangeOrderPicker
{
public:
    struct Choice {
        QString codes;
        QString nums;
    };
    ScriptedChangeOrderPicker();
    ~ScriptedChangeOrderPicker() override;
    void answer(std::optional<Choice> choice) { m_answers.push_back(std::move(choice)); }
    const QStringList& calls() const { return m_calls; }
    bool ShowBGLSelectForm(const TBGLSelectInfo& current, TBGLSelectInfo& selection, TProjectData* tender) override;

private:
    std::deque<std::optional<Choice>> m_answers;
    QStringList m_calls;
    IChangeOrderPicker* m_previous;
};

// ---- the owner

class FakeMeasureOwner final : public IMeasureOwner
{
public:
    TCalcDecimal decimal;
    bool phaseConnected = true;
    bool latestStage = true;
    bool measureReadOnly = false;
    bool historyPeriod = false;
    TStageData* stage = nullptr;
    TBillsMeasureData* measure = nullptr;
    RecordingPayment payment;
    FakeMaterials materials;
    RecordingChangeOrders changeOrders;
    FakeCertificates certificates;
    QList<int> spreadTicks;
    NeighbourLog neighbourLog;

    FakeMeasureOwner()
    {
        payment.log = &neighbourLog;
        materials.log = &neighbourLog;
        certificates.log = &neighbourLog;
    }

    void setDigits(int quantity, int price, int totalPrice);

    RoundingDigits MeasureDigits() const override { return decimal.GetRoundingDigits(); }
    bool SameTotalPrice(double a, double b) const override { return decimal.TotalPrice().SameValue(a, b); }
    bool IsPhaseConnected() const override { return phaseConnected; }
    bool IsLatestStage() const override { return latestStage; }
    bool IsMeasureReadOnly() const override { return measureReadOnly; }
    bool IsHistoryPeriod() const override { return historyPeriod; }
    TStageData* StageData() const override { return stage; }
    TBillsMeasureData* MeasureData() const override { return measure; }
    IPhasePayHook* PhasePay() const override { return const_cast<RecordingPayment*>(&payment); }
    IMaterialHook* Materials() const override { return const_cast<FakeMaterials*>(&materials); }
    IChangeOrderHook* ChangeOrders() const override { return const_cast<RecordingChangeOrders*>(&changeOrders); }
    ICertificateHook* Certificates() const override { return const_cast<FakeCertificates*>(&certificates); }
    void SpreadGatherZJJL(TndIDTreeNode* node, TndIDTree&) override { spreadTicks.append(node->ID()); }
};

// ---- a ledger row written by a test

struct BillRow {
    int id = 0;
    int parent = -1;
    int next = -1;
    QString code;
    QString bCode;
    double price = 0;
    double newPrice = 0;
    double quantity = 0; // the ledger quantity (Quantity, OrgQuantity)
    double totalPrice = 0;
};

// ---- one tender

class MeasureTender
{
public:
    // Digits: quantity, unit price, amount.
    explicit MeasureTender(RoundingDigits digits = {});
    ~MeasureTender();
    MeasureTender(const MeasureTender&) = delete;
    MeasureTender& operator=(const MeasureTender&) = delete;

    // Databases, before open: a ledger of rows and an empty period with its
    // audit rounds, or a generated tender (Main.dat and Phase1.dat).
    void writeLedger(const std::vector<BillRow>& rows, int auditRounds = 0);
    GeneratedTender writeGenerated(const TenderSpec& spec);

    // Opens the ledger, its views and the stage table of a stage (-1: the
    // latest round written).
    void open(int stage = -1);
    // Saves the ledger and the stage, closes everything and opens again.
    void saveAndReopen();
    void close();

    TBillsRecord* bills(int id) const;
    TStageRecord* stageRecord(int id) const;
    TMeasureBillsIDTreeNode* node(int id) const;
    // Types a text into a cell of the measurement grid, as the grid does.
    void type(int id, const QString& column, const QString& text);
    // What the module answers about that text before it is typed.
    TBillsTextCheck check(int id, const QString& column, const QString& text) const;
    QString display(int id, const QString& column) const;
    QString edit(int id, const QString& column) const;

    // Both data sets as text, one line per record and value, for
    // comparisons of whole states.
    QStringList snapshot() const;

    QTemporaryDir folder;
    SqlDatabase mainDb;
    SqlDatabase phaseDb;
    int auditRounds = 0;
    int openStage = 0;
    FakeMeasureOwner owner;
    QStringList compileCalculations;

    TndADOProvider billsProvider;
    std::unique_ptr<TndDataSet> billsData;
    std::unique_ptr<TndDataView> compileView;
    std::unique_ptr<TCompileBillsIDTree> compileTree;
    std::unique_ptr<TBillsMeasureData> measure;
    std::unique_ptr<TStageData> stage;

private:
    int rowOf(int id) const;
    int columnOf(const QString& name) const;
};

// The leaf that lies deepest (first in tree order among the deepest).
TMeasureBillsIDTreeNode* deepestLeaf(const TMeasureBillsIDTree& tree);

// The lines of two states that differ, "- old" and "+ new" (at most limit of
// each), for readable failures of whole-state comparisons.
QString stateDifference(const QStringList& expected, const QStringList& actual, int limit = 6);
