/*
 * Sets up a tender and one period on in-memory databases for payment tests, and gives the tests
 * short ways to add items, type into cells and read amounts back. The constructor updates both
 * databases and opens the items; openPeriod() must run before a test reads a period row. The
 * tender points to the period and its payment module without owning them, so the fixture keeps
 * those pointers in step.
 */
#include "tests/measure/PaymentFixture.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/payment/PaymentValues.h"
#include "project/storage/TUpdateDB.h"

using namespace PaymentValues;

double FakePeriod::StageBillsTotal(StagePeriod which, MeasureKind kind)
{
    // Counted before the kind is checked, so a read that returns 0 for another kind counts too.
    ++totalReads;
    if (kind != MeasureKind::Gather)
        return 0;
    // The remaining case is the difference: an end total of 500 with 200 in the period gives 300.
    return which == StagePeriod::Current ? periodCompleted
        : which == StagePeriod::End      ? endCompleted
                                         : endCompleted - periodCompleted;
}

double FakePeriod::ChapterGatherTotal(int chapter)
{
    ++totalReads;
    return chapter == 1 ? chapter100 : 0;
}

FakeTender::FakeTender()
{
    decimal.TotalPrice().SetDigits(0);
}

bool FakeTender::IsMeasureReadOnly() const
{
    return measureReadOnly || !period || !period->connected || IsHistoryPhase() || period->readOnly;
}

PaymentFixture::PaymentFixture()
{
    EXPECT_TRUE(TUpdateProjectDB().Update(mainDb));
    EXPECT_TRUE(TUpdatePhaseDB().Update(period.db));
    tender.items = std::make_unique<TDealPaymentData>(tender);
    tender.items->Open(mainDb);
}

PaymentFixture::~PaymentFixture()
{
    // The tender's plain pointer is cleared first, so it never points to a destroyed module.
    tender.pay = nullptr;
    pay.reset();
}

TndDataRecord* PaymentFixture::addItem(const ItemSpec& spec)
{
    TndDataRecord* item = tender.items->nddDealPayment().AddRecord(true);
    valueOf(*item, QStringLiteral("Name")).SetAsString(QString::fromUtf8(spec.name));
    valueOf(*item, QStringLiteral("CalcType")).SetAsInteger(spec.calcType);
    valueOf(*item, QStringLiteral("IsMinus")).SetAsBoolean(spec.isMinus);
    valueOf(*item, QStringLiteral("Formula")).SetAsString(QString::fromUtf8(spec.formula));
    valueOf(*item, QStringLiteral("StartedPrice")).SetAsFloat(spec.startedPrice);
    valueOf(*item, QStringLiteral("RangePrice")).SetAsFloat(spec.rangePrice);
    valueOf(*item, QStringLiteral("PlanType")).SetAsInteger(spec.planType);
    valueOf(*item, QStringLiteral("PlanSubType")).SetAsInteger(spec.planSubType);
    valueOf(*item, QStringLiteral("PlanDeadline")).SetAsFloat(spec.planDeadline);
    item->EndUpdate();
    return item;
}

void PaymentFixture::openPeriod(int n)
{
    // The count never shrinks: opening period 1 after period 2 leaves index 1 below count 2, which
    // makes it a read-only history phase.
    tender.phaseCount = std::max(tender.phaseCount, n);
    tender.phaseIndex = n;
    tender.auditStatus = 0;
    tender.period = &period;
    pay = std::make_unique<TPhasePayData>(period, tender);
    tender.pay = pay.get();
    pay->Open(period.db);
    tender.items->LinkPhasePay();
}

TndDataRecord* PaymentFixture::row(int id)
{
    return pay ? pay->FindRecord(id) : nullptr;
}

double PaymentFixture::rowAmount(int id, const QString& field)
{
    const TndDataRecord* found = row(id);
    // NaN equals no number, so a missing row cannot pass for an amount of 0.
    return found ? floatOf(*found, field) : std::numeric_limits<double>::quiet_NaN();
}

double PaymentFixture::itemAmount(int id, const QString& field)
{
    return floatOf(*tender.items->FindRecord(id), field);
}

QString PaymentFixture::itemText(int id, const QString& field)
{
    return textOf(*tender.items->FindRecord(id), field);
}

int PaymentFixture::viewRow(int id)
{
    TndDataView& view = tender.items->ndvDealPayment();
    return view.IndexOfRecord(tender.items->FindRecord(id));
}

int PaymentFixture::column(const QString& name)
{
    const TndViewColumn* found = tender.items->ndvDealPayment().FindColumn(name);
    return found ? found->Index() : -1;
}

void PaymentFixture::typeInto(int id, const QString& columnName, const QString& text)
{
    const int rowIndex = viewRow(id);
    const int col = column(columnName);
    // A failed ASSERT leaves this helper but not the calling test, which goes on without the text
    // typed.
    ASSERT_GE(rowIndex, 0);
    ASSERT_GE(col, 0);
    tender.items->ndvDealPayment().SetCellText(rowIndex, col, text);
}
