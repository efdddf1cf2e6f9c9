// Measurement on generated tenders: one edit deep in the tree against the
// state before it, the full calculation against the edits that built a
// stage, and a save and reopen.

#include "tests/measure/MeasureLedgers.h"
#include "tests/support/ScriptedInteraction.h"

#include "dataset/TndValue.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace
{

// Tender amounts with decimals, so that every rounding step shows.
const RoundingDigits kDigits { 3, 2, 2 };

TenderSpec generatedSpec(int auditRounds)
{
    return { .bills = 3000, .seed = 11, .periods = 1, .auditRounds = auditRounds, .measuredShare = 0.3 };
}

// "全部计算" of the measurement: the stage's sums, then the ledger's
// accumulated columns.
void recalculate(MeasureTender& tender)
{
    tender.stage->CalculateXmjTotals();
    // The ledger's accumulated columns follow the latest round only: in an
    // earlier one the tender's measurement is read-only for them.
    const bool readOnly = tender.owner.measureReadOnly;
    tender.owner.measureReadOnly = !tender.owner.latestStage;
    tender.measure->CalculateAddValues();
    tender.owner.measureReadOnly = readOnly;
}

// The snapshot lines whose key (data set and ID) is not in keys.
QStringList without(const QStringList& lines, const std::set<QString>& keys)
{
    QStringList kept;
    for (const QString& line : lines)
        if (!keys.count(line.section(QLatin1Char(':'), 0, 0)))
            kept << line;
    return kept;
}

struct Path {
    int leaf = 0;
    std::vector<int> ancestors;
};

Path pathOf(TMeasureBillsIDTreeNode* leaf)
{
    Path path { leaf->ID(), {} };
    for (TndIDTreeNode* p = leaf->Parent(); p; p = p->Parent())
        path.ancestors.push_back(p->ID());
    return path;
}

std::set<QString> keysOf(const Path& path, bool withLedger)
{
    std::set<QString> keys;
    std::vector<int> ids = path.ancestors;
    ids.push_back(path.leaf);
    for (int id : ids) {
        keys.insert(QStringLiteral("nddStage %1").arg(id));
        if (withLedger)
            keys.insert(QStringLiteral("nddBills %1").arg(id));
    }
    return keys;
}

class GeneratedStage : public testing::TestWithParam<bool>
{
};

TEST_P(GeneratedStage, OneQuantityDeepInTheTreeMovesEveryLevelByTheRoundedDifferences)
{
    const bool latest = GetParam();
    ScriptedInteraction ui;
    MeasureTender tender(kDigits);
    tender.writeGenerated(generatedSpec(1));
    tender.open(latest ? 1 : 0);
    // The rules themselves in an earlier round: one that takes writes, as a
    // round opened outside the viewed period does (the viewed one refuses).
    tender.owner.measureReadOnly = false;
    recalculate(tender);

    TMeasureBillsIDTreeNode* leaf = deepestLeaf(tender.measure->Tree());
    ASSERT_EQ(leaf->GetLevel(), 7) << "eight levels deep";
    const Path path = pathOf(leaf);
    const QStringList before = tender.snapshot();
    const auto stageBefore = [&](int id, const char* field) { return stageValue(tender, id, field); };
    std::map<QString, double> old;
    for (int id : path.ancestors)
        for (const char* field : { "DealTotalPrice", "EndDealTotalPrice", "GatherTotalPrice", "EndGatherTotalPrice" })
            old[QStringLiteral("%1.%2").arg(id).arg(QLatin1String(field))] = stageBefore(id, field);
    std::vector<int> ledgerIds = path.ancestors;
    ledgerIds.push_back(path.leaf);
    for (int id : ledgerIds)
        for (const char* field : { "AddDealTotalPrice", "AddGatherTotalPrice", "AddDealQuantity", "AddGatherQuantity" })
            old[QStringLiteral("b%1.%2").arg(id).arg(QLatin1String(field))] = billsValue(tender, id, field);
    const double price = billsValue(tender, path.leaf, "Price");
    const double oldQuantity = stageBefore(path.leaf, "DealQuantity");
    const double oldAmount = stageBefore(path.leaf, "DealTotalPrice");
    const double oldEndQuantity = stageBefore(path.leaf, "EndDealQuantity");
    const double oldEndAmount = stageBefore(path.leaf, "EndDealTotalPrice");

    tender.type(path.leaf, QStringLiteral("CurDealQuantity"), QStringLiteral("12.3456"));

    const double quantity = RoundQuantity(kDigits, 12.3456);
    const double amount = RoundTotalPrice(kDigits, price * quantity);
    const double dQ = quantity - oldQuantity;
    const double dA = amount - oldAmount;
    ASSERT_NE(dA, 0);
    EXPECT_EQ(stageValue(tender, path.leaf, "DealQuantity"), quantity);
    EXPECT_EQ(stageValue(tender, path.leaf, "DealTotalPrice"), amount);
    EXPECT_EQ(stageValue(tender, path.leaf, "EndDealQuantity"), RoundQuantity(kDigits, oldEndQuantity + dQ));
    EXPECT_EQ(stageValue(tender, path.leaf, "EndDealTotalPrice"), RoundTotalPrice(kDigits, oldEndAmount + dA));
    for (int id : path.ancestors) {
        SCOPED_TRACE(id);
        for (const char* field : { "DealTotalPrice", "EndDealTotalPrice", "GatherTotalPrice", "EndGatherTotalPrice" })
            EXPECT_EQ(stageValue(tender, id, field),
                RoundTotalPrice(kDigits, old[QStringLiteral("%1.%2").arg(id).arg(QLatin1String(field))] + dA))
                << field;
    }
    if (latest) {
        for (int id : ledgerIds) {
            SCOPED_TRACE(id);
            const auto was
                = [&](const char* field) { return old[QStringLiteral("b%1.%2").arg(id).arg(QLatin1String(field))]; };
            EXPECT_EQ(
                billsValue(tender, id, "AddDealTotalPrice"), RoundTotalPrice(kDigits, was("AddDealTotalPrice") + dA));
            EXPECT_EQ(billsValue(tender, id, "AddGatherTotalPrice"),
                RoundTotalPrice(kDigits, was("AddGatherTotalPrice") + dA));
            const double quantityChange = id == path.leaf ? dQ : 0.0;
            EXPECT_EQ(billsValue(tender, id, "AddDealQuantity"),
                id == path.leaf ? RoundQuantity(kDigits, was("AddDealQuantity") + quantityChange)
                                : was("AddDealQuantity"));
        }
    }
    // Nothing else moved: no other stage record, and no ledger record at all
    // in an earlier round.
    const std::set<QString> touched = keysOf(path, latest);
    EXPECT_EQ(stateDifference(without(before, touched), without(tender.snapshot(), touched)), QString());

    // The full calculation finds every sum as the edit left it.
    const QStringList afterEdit = tender.snapshot();
    recalculate(tender);
    EXPECT_EQ(stateDifference(afterEdit, tender.snapshot()), QString());
    EXPECT_TRUE(ui.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rounds, GeneratedStage, testing::Values(true, false),
    [](const testing::TestParamInfo<bool>& round) { return round.param ? "LatestRound" : "EarlierRound"; });

// ---- the full calculation against the edits

// The bills measured in the generated stage with their quantities; the stage
// table is emptied so that the test can build it again.
std::vector<std::pair<int, double>> takeMeasuredQuantities(MeasureTender& tender)
{
    SqlDatabase db = SqlDatabase::open(tender.folder.filePath(QStringLiteral("Phase1.dat")));
    std::vector<std::pair<int, double>> measured;
    SqlStatement select = db.prepare(QStringLiteral("SELECT BillsID, DealQuantity FROM Refer ORDER BY BillsID"));
    while (select.step())
        measured.emplace_back(int(select.int64(0)), select.real(1));
    db.exec(QStringLiteral("DELETE FROM Refer"));
    return measured;
}

// What a test types on a bill, by its position among the measured bills.
struct Edit {
    const char* column;
    QString text;
    bool picker;
};

std::vector<Edit> editsFor(size_t k, double quantity)
{
    std::vector<Edit> edits;
    const QString q = QString::number(quantity, 'g', 12);
    if (k % 5 == 0)
        edits.push_back({ "CurDealQuantity", q + QStringLiteral("*2/2"), false });
    else
        edits.push_back({ "CurDealQuantity", q, false });
    if (k % 7 == 0)
        edits.push_back({ "CurQcQuantity", QString::number(k % 13 + 1), true });
    if (k % 11 == 0)
        edits.push_back({ "CurPcQuantity", QStringLiteral("1.5"), true });
    if (k % 17 == 0)
        edits.push_back({ "CurDealQuantity", QStringLiteral("0.5"), false });
    return edits;
}

// Without the stage records that hold nothing: the full calculation gives
// every parent a record, measured or not.
QStringList withoutEmptyRecords(const QStringList& lines)
{
    static const QRegularExpression empty(QStringLiteral("^nddStage \\d+: \\d+( null)+$"));
    QStringList kept;
    for (const QString& line : lines)
        if (!empty.match(line).hasMatch())
            kept << line;
    return kept;
}

// Numbers with null read as 0, without the flags the edits alone set.
QStringList numericState(const MeasureTender& tender)
{
    static const QRegularExpression nullNumber(QStringLiteral("\\bnull\\b"));
    QStringList lines;
    for (QString line : tender.snapshot())
        lines << line.replace(nullNumber, QStringLiteral("0"));
    return lines;
}

TEST(FullCalculation, EqualsTheSumOfTheSingleEditsThatBuiltTheStage)
{
    ScriptedInteraction ui;
    ScriptedChangeOrderPicker picker;
    MeasureTender edited(kDigits);
    const GeneratedTender generated = edited.writeGenerated(generatedSpec(0));
    const std::vector<std::pair<int, double>> measured = takeMeasuredQuantities(edited);
    ASSERT_GT(measured.size(), 300u);
    // Some bills get a changed unit price to be paid on.
    {
        SqlDatabase db = SqlDatabase::open(edited.folder.filePath(QStringLiteral("Main.dat")));
        db.execute(QStringLiteral("UPDATE Bills SET NewPrice = Price + 1.25 WHERE ID % 3 = 0 AND IsLeaf <> 0"));
    }
    edited.open();
    for (size_t k = 0; k < measured.size(); ++k) {
        const auto& [id, quantity] = measured[k];
        for (const Edit& edit : editsFor(k, quantity)) {
            if (edit.picker)
                picker.answer(ScriptedChangeOrderPicker::Choice { QStringLiteral("BG-%1").arg(k % 4), edit.text });
            edited.type(id, QLatin1String(edit.column), edit.text);
        }
    }
    ASSERT_TRUE(ui.messages().isEmpty()) << ui.messages().first().text.toStdString();
    const QStringList afterEdits = edited.snapshot();
    recalculate(edited);
    EXPECT_EQ(stateDifference(afterEdits, withoutEmptyRecords(edited.snapshot())), QString())
        << "the full calculation changes nothing";

    // The same inputs written in bulk, then calculated in full.
    MeasureTender bulk(kDigits);
    bulk.writeGenerated(generatedSpec(0));
    takeMeasuredQuantities(bulk);
    {
        SqlDatabase db = SqlDatabase::open(bulk.folder.filePath(QStringLiteral("Main.dat")));
        db.execute(QStringLiteral("UPDATE Bills SET NewPrice = Price + 1.25 WHERE ID % 3 = 0 AND IsLeaf <> 0"));
    }
    bulk.open();
    {
        TStageData::UpdateGuard bracket(*bulk.stage);
        for (int i = 0; i < edited.stage->nddStage().RecordCount(); ++i) {
            const TStageRecord* source = static_cast<TStageRecord*>(edited.stage->nddStage().Records(i));
            const int id = source->BillsID()->AsInteger();
            if (bulk.node(id)->GetHasChildren())
                continue;
            TStageRecord* target = bulk.stage->FindOrAddRecord(id);
            for (const char* field : { "DealQuantity", "DealFlag", "DealFormula", "QcQuantity", "QcFlag", "QcBGLCode",
                     "QcBGLNum", "EndQcBGLCode", "EndQcBGLNum", "PcQuantity", "PcFlag", "PcBGLCode", "PcBGLNum",
                     "EndPcBGLCode", "EndPcBGLNum" })
                target->ValueByName(QLatin1String(field))
                    ->SetAsVariant(source->ValueByName(QLatin1String(field))->AsVariant());
        }
    }
    // Parents' flags are the edits' own bookkeeping.
    for (int i = 0; i < edited.measure->Tree().GetCount(); ++i) {
        const int id = edited.measure->Tree().GetItem(i)->ID();
        TMeasureBaseRecord::UpdateBooleanValue(
            bulk.bills(id)->CurHasMeasure(), edited.bills(id)->CurHasMeasure()->AsBoolean());
    }
    bulk.measure->LinkStageRecords();
    recalculate(bulk);
    EXPECT_EQ(stateDifference(numericState(edited), numericState(bulk)), QString());
    EXPECT_EQ(generated.bills.size(), bulk.billsData->RecordCount());
}

TEST(MeasureSave, SaveAndReopenKeepEveryValue)
{
    ScriptedInteraction ui;
    ScriptedChangeOrderPicker picker;
    MeasureTender tender(kDigits);
    tender.writeGenerated(generatedSpec(1));
    tender.open();
    recalculate(tender);
    const int leaf = deepestLeaf(tender.measure->Tree())->ID();
    tender.type(leaf, QStringLiteral("CurDealQuantity"), QStringLiteral("(1+2)*3.33333"));
    picker.answer(ScriptedChangeOrderPicker::Choice { QStringLiteral("\"BG A\";BG-2"), QStringLiteral("1;2") });
    tender.type(leaf, QStringLiteral("CurQcQuantity"), QStringLiteral("3"));
    const QStringList before = tender.snapshot();
    ASSERT_TRUE(tender.billsData->HasChanges());

    tender.saveAndReopen();

    EXPECT_EQ(stateDifference(before, tender.snapshot()), QString());
    EXPECT_FALSE(tender.billsData->HasChanges());
    EXPECT_EQ(tender.edit(leaf, QStringLiteral("CurDealQuantity")), QStringLiteral("(1+2)*3.33333"));
    EXPECT_EQ(stageText(tender, leaf, "QcBGLCode"), QStringLiteral("\"BG A\";BG-2"));
    EXPECT_EQ(tender.node(leaf)->StageRecord(), tender.stageRecord(leaf));
}

} // namespace
