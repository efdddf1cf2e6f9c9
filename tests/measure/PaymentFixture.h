#pragma once

#include "measure/payment/IPaymentOwner.h"
#include "measure/payment/TDealPayFinalData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TCalcDecimal.h"
#include "tests/support/ScriptedInteraction.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class TndDataRecord;

// A period whose stage totals the test sets, counting how often they are read.
class FakePeriod : public IPaymentPeriod
{
public:
    SqlDatabase db = SqlDatabase::openMemory();
    bool connected = true;
    int stage = 0;
    int auditCount = 0;
    bool readOnly = false;
    bool viewed = true;
    double periodCompleted = 0; // StageBillsTotal(Current, Gather)
    double endCompleted = 0; // StageBillsTotal(End, Gather)
    double chapter100 = 0; // ChapterGatherTotal(1)
    int totalReads = 0;

    SqlDatabase& GetConnection() override { return db; }
    bool IsConnected() const override { return connected; }
    int StageIndex() const override { return stage; }
    int GetAuditCount() const override { return auditCount; }
    bool IsReadOnly() const override { return readOnly; }
    bool IsViewedPeriod() const override { return viewed; }
    double StageBillsTotal(StagePeriod period, MeasureKind kind) override;
    double ChapterGatherTotal(int chapter) override;
};

// A tender with plain values for what the payment modules read.
class FakeTender : public IPaymentOwner
{
public:
    FakeTender();

    double contractPrice = 0;
    double startedSubsist = 0;
    double materialSubsist = 0;
    int phaseCount = 0;
    int auditStatus = -1;
    int phaseIndex = 0;
    bool measureReadOnly = false;
    QMap<BillsAmount, double> ledger; // GetBillsTotal by kind
    TCalcDecimal decimal;
    FakePeriod* period = nullptr;
    std::unique_ptr<TDealPaymentData> items;
    TPhasePayData* pay = nullptr;

    double ContractPrice() const override { return contractPrice; }
    double StartedSubsist() const override { return startedSubsist; }
    double MaterialSubsist() const override { return materialSubsist; }
    int PhaseCount() const override { return phaseCount; }
    int AuditStatus() const override { return auditStatus; }
    int PhaseIndex() const override { return phaseIndex; }
    bool IsHistoryPhase() const override { return phaseIndex < phaseCount; }
    bool IsMeasureReadOnly() const override;
    const TCalcDecimal& DealPayDecimal() const override { return decimal; }
    double LedgerBillsTotal(BillsAmount kind) override { return ledger.value(kind); }
    IPaymentPeriod* ViewedPeriod() override { return period && period->connected ? period : nullptr; }
    TDealPaymentData& DealPaymentData() override { return *items; }
    TPhasePayData* PhasePayData() override { return period && period->connected ? pay : nullptr; }
};

// The columns of an item as a test writes it.
struct ItemSpec {
    const char* name = "";
    int calcType = 0;
    bool isMinus = false;
    const char* formula = "";
    double startedPrice = 0;
    double rangePrice = 0;
    int planType = 0;
    int planSubType = 0;
    double planDeadline = 0;
};

// A tender with its main database (the payment items) and, from
// openPeriod() on, one period with its payment table.
class PaymentFixture : public ::testing::Test
{
protected:
    PaymentFixture();
    ~PaymentFixture() override;

    // Adds an item through the data set and returns it.
    TndDataRecord* addItem(const ItemSpec& spec);
    // A period database at period n with its payment module open.
    void openPeriod(int n = 1);
    // The item's row in the period.
    TndDataRecord* row(int id);
    double rowAmount(int id, const QString& field);
    double itemAmount(int id, const QString& field);
    QString itemText(int id, const QString& field);
    // Types text into the cell of an item's view row under the column.
    void typeInto(int id, const QString& column, const QString& text);
    int viewRow(int id);
    int column(const QString& name);

    ScriptedInteraction ui;
    SqlDatabase mainDb = SqlDatabase::openMemory();
    FakeTender tender;
    FakePeriod period;
    std::unique_ptr<TPhasePayData> pay;
};
