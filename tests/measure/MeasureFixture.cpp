/*
 * Runs the measurement and stage modules over databases in a temporary folder, with a fake owner
 * in place of a whole tender. A test first writes a ledger or a generated tender, then calls
 * open(), which loads the bills, builds the compile tree and joins both modules through the owner.
 * Writing comes first because it also sets the number of audit rounds, from which open() picks its
 * default stage. Texts then go in through the measurement view, and snapshots of both data sets
 * show what changed. The owner borrows its stage and measure pointers from the tender, and close()
 * clears them.
 */
#include "tests/measure/MeasureFixture.h"

#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "project/storage/TUpdateDB.h"
#include "project/tender/TPhaseData.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

// ---- the picker

ScriptedChangeOrderPicker::ScriptedChangeOrderPicker()
    : m_previous(installChangeOrderPicker(this))
{
}

ScriptedChangeOrderPicker::~ScriptedChangeOrderPicker()
{
    // Each picker puts back the one it found, so nested pickers have to be destroyed in the
    // reverse order of their creation.
    installChangeOrderPicker(m_previous);
}

bool ScriptedChangeOrderPicker::ShowBGLSelectForm(
    const TBGLSelectInfo& current, TBGLSelectInfo& selection, TProjectData*)
{
    // Recorded before the script is consulted, so cancelled and unscripted calls are listed too.
    // Quantity 5 with code A and number 3, asked for 7, gives "5: A|3 -> 7".
    m_calls.append(QStringLiteral("%1: %2|%3 -> %4")
                       .arg(current.Quantity)
                       .arg(current.GetBGLCodeText(), current.GetBGLNumText())
                       .arg(selection.Quantity));
    if (m_answers.empty()) {
        ADD_FAILURE() << "unscripted change-order picker";
        return false;
    }
    const std::optional<Choice> choice = m_answers.front();
    // The answer is taken off before it is looked at, so a scripted cancel uses up its turn like a
    // choice does.
    m_answers.pop_front();
    if (!choice)
        return false;
    selection.SetBGLCodeText(choice->codes);
    selection.SetBGLNumText(choice->nums);
    return true;
}

// ---- the owner

void FakeMeasureOwner::setDigits(int quantity, int price, int totalPrice)
{
    decimal.Quantity().SetDigits(quantity);
    decimal.Price().SetDigits(price);
    decimal.TotalPrice().SetDigits(totalPrice);
}

// ---- the tender

MeasureTender::MeasureTender(RoundingDigits digits)
{
    owner.setDigits(digits.quantity, digits.price, digits.totalPrice);
    billsProvider.SetTableName(QStringLiteral("Bills"));
}

MeasureTender::~MeasureTender()
{
    close();
}

void MeasureTender::writeLedger(const std::vector<BillRow>& rows, int rounds)
{
    auditRounds = rounds;
    {
        // The inner block ends the work on Main.dat, statement and transaction included, before
        // the period database is opened under the same variable name.
        SqlDatabase db = SqlDatabase::open(QDir(folder.path()).filePath(QStringLiteral("Main.dat")));
        if (!TUpdateProjectDB().Update(db))
            throw std::runtime_error("main schema");
        SqlTransaction transaction(db);
        SqlStatement insert = db.prepare(QStringLiteral(
            "INSERT INTO Bills (ID, ParentID, NextSiblingID, Code, B_Code, Name, Price, NewPrice, Quantity, "
            "OrgQuantity, TotalPrice, OrgTotalPrice, CalcType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
        for (const BillRow& row : rows) {
            // Zero and empty text are stored as NULL, so a BillRow cannot put an explicit 0 into
            // these columns: price 0 becomes NULL, 2.5 stays 2.5.
            const auto number = [](double x) { return x == 0 ? QVariant() : QVariant(x); };
            const auto text = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
            // The values follow the column list by position. Quantity and total price are bound
            // twice, once for the current column and once for its Org column.
            insert.bindAll({ row.id, row.parent, row.next, text(row.code), text(row.bCode),
                QStringLiteral("清单%1").arg(row.id), number(row.price), number(row.newPrice), number(row.quantity),
                number(row.quantity), number(row.totalPrice), number(row.totalPrice) });
            insert.execute();
        }
        transaction.commit();
    }
    SqlDatabase db = SqlDatabase::open(QDir(folder.path()).filePath(QStringLiteral("Phase1.dat")));
    if (!TUpdatePhaseDB().Update(db))
        throw std::runtime_error("period schema");
    // Rounds count from 1: two rounds create tables for 1 and 2, and with none the loop does
    // nothing.
    for (int round = 1; round <= rounds; ++round)
        TUpdatePhaseDB::CreateAuditTable(db, round);
}

GeneratedTender MeasureTender::writeGenerated(const TenderSpec& spec)
{
    auditRounds = spec.auditRounds;
    return writeTenderFolder(folder.path(), spec);
}

void MeasureTender::open(int stageIndex)
{
    // With two audit rounds, -1 opens stage 2, while 0 stays stage 0.
    openStage = stageIndex < 0 ? auditRounds : stageIndex;
    mainDb = SqlDatabase::open(QDir(folder.path()).filePath(QStringLiteral("Main.dat")));
    phaseDb = SqlDatabase::open(QDir(folder.path()).filePath(QStringLiteral("Phase1.dat")));

    billsData = std::make_unique<TndDataSet>(QStringLiteral("nddBills"));
    billsData->SetProvider(&billsProvider);
    // Set before Open so that the loaded records are TBillsRecord objects, which the cast in
    // bills() relies on.
    billsData->OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TBillsRecord>(); };
    billsProvider.SetConnection(&mainDb);
    billsData->Open();
    billsData->AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));

    compileView = std::make_unique<TndDataView>(QStringLiteral("ndvBillsCompile"));
    compileView->SetDataSet(billsData.get());
    compileView->Open();
    compileTree = std::make_unique<TCompileBillsIDTree>();
    compileTree->SetAutoExpand(true);
    compileTree->SetNewID(100);
    compileTree->OnCalculate = [this](int id) { compileCalculations.append(QString::number(id)); };
    compileTree->SetDataView(compileView.get());

    measure = std::make_unique<TBillsMeasureData>(owner, *billsData, *compileTree);
    // The modules find each other through the owner, whose pointers are null until set here. Both
    // are in place before the measurement opens and links to the stage.
    owner.measure = measure.get();
    stage = std::make_unique<TStageData>(owner);
    owner.stage = stage.get();
    stage->SetTableName(TPhaseData::GetStageTableName(openStage));
    stage->Open(phaseDb);
    measure->Open();
    measure->LinkStage();
    measure->LinkStageRecords();
    // Worked out anew at each open: of two rounds, stage 1 is not the latest and becomes
    // read-only. A test that wants other flags has to set them after open() or saveAndReopen().
    owner.latestStage = openStage == auditRounds;
    owner.measureReadOnly = !owner.latestStage;
}

void MeasureTender::close()
{
    // Taken down in the reverse order of open(), so that no object outlives what it was built on.
    // The provider is a plain member that stays, so it lets go of the connection before the
    // databases close.
    stage.reset();
    owner.stage = nullptr;
    measure.reset();
    owner.measure = nullptr;
    compileTree.reset();
    compileView.reset();
    billsData.reset();
    billsProvider.SetConnection(nullptr);
    phaseDb.close();
    mainDb.close();
}

void MeasureTender::saveAndReopen()
{
    billsData->Save();
    stage->Save();
    close();
    // Passes the stage explicitly, since the default would jump to the latest round. Record and
    // node pointers taken earlier are gone after this.
    open(openStage);
}

TBillsRecord* MeasureTender::bills(int id) const
{
    return static_cast<TBillsRecord*>(billsData->FindKey(QStringLiteral("idxID"), id));
}

TStageRecord* MeasureTender::stageRecord(int id) const
{
    return stage->FindRecord(id);
}

TMeasureBillsIDTreeNode* MeasureTender::node(int id) const
{
    return static_cast<TMeasureBillsIDTreeNode*>(measure->Tree().FindNode(id));
}

int MeasureTender::rowOf(int id) const
{
    const int row = measure->ndvBillsMeasure().IndexOfRecord(bills(id));
    // ASSERT_ macros need a function that returns void, so this records the failure and the row is
    // still returned.
    EXPECT_GE(row, 0) << "bill " << id << " is not in the view";
    return row;
}

int MeasureTender::columnOf(const QString& name) const
{
    const TndViewColumn* column = measure->ndvBillsMeasure().FindColumn(name);
    EXPECT_TRUE(column) << name.toStdString();
    return column ? column->Index() : -1;
}

void MeasureTender::type(int id, const QString& column, const QString& text)
{
    measure->ndvBillsMeasure().SetCellText(rowOf(id), columnOf(column), text);
}

TBillsTextCheck MeasureTender::check(int id, const QString& column, const QString& text) const
{
    return measure->CheckText(rowOf(id), columnOf(column), text);
}

QString MeasureTender::display(int id, const QString& column) const
{
    return measure->ndvBillsMeasure().GetDisplayText(rowOf(id), columnOf(column));
}

QString MeasureTender::edit(int id, const QString& column) const
{
    return measure->ndvBillsMeasure().GetEditText(rowOf(id), columnOf(column));
}

namespace
{

QString valueText(const TndValue* value)
{
    if (!value || value->IsNull())
        return QStringLiteral("null");
    if (value->DataType() == TndFieldType::Float)
        return QString::number(value->AsFloat(), 'g', 17);
    return value->AsString();
}

void appendRecords(QStringList& lines, const TndDataSet& dataSet, const QString& keyField)
{
    // The map orders the lines by key, so two states compare equal whatever the order of their
    // records. If a key occurs twice, the later record replaces the earlier one.
    std::map<int, const TndDataRecord*> byKey;
    for (int i = 0; i < dataSet.RecordCount(); ++i) {
        const TndDataRecord* record = dataSet.Records(i);
        byKey[record->ValueByName(keyField)->AsInteger()] = record;
    }
    for (const auto& [key, record] : byKey) {
        QStringList values;
        for (int f = 0; f < dataSet.FieldCount(); ++f)
            values << valueText(record->Values(f));
        lines << QStringLiteral("%1 %2: %3").arg(dataSet.Name()).arg(key).arg(values.join(QLatin1Char(' ')));
    }
}

} // namespace

QStringList MeasureTender::snapshot() const
{
    QStringList lines;
    appendRecords(lines, *billsData, QStringLiteral("ID"));
    appendRecords(lines, stage->nddStage(), QStringLiteral("BillsID"));
    return lines;
}

TMeasureBillsIDTreeNode* deepestLeaf(const TMeasureBillsIDTree& tree)
{
    TndIDTreeNode* deepest = nullptr;
    for (int i = 0; i < tree.GetCount(); ++i) {
        TndIDTreeNode* node = tree.GetItem(i);
        // The strict comparison keeps the first of equally deep leaves. A tree without nodes gives
        // null.
        if (!node->GetHasChildren() && (!deepest || node->GetLevel() > deepest->GetLevel()))
            deepest = node;
    }
    return static_cast<TMeasureBillsIDTreeNode*>(deepest);
}

QString stateDifference(const QStringList& expected, const QStringList& actual, int limit)
{
    // The sets ignore order and repetition; a line that merely occurs more often shows up only in
    // the count of lines below.
    const QSet<QString> in(expected.begin(), expected.end());
    const QSet<QString> out(actual.begin(), actual.end());
    QStringList lines;
    int removed = 0;
    for (const QString& line : expected)
        if (!out.contains(line) && removed++ < limit)
            lines << QStringLiteral("- ") + line;
    int added = 0;
    for (const QString& line : actual)
        if (!in.contains(line) && added++ < limit)
            lines << QStringLiteral("+ ") + line;
    if (expected.size() != actual.size())
        lines << QStringLiteral("(%1 lines before, %2 after)").arg(expected.size()).arg(actual.size());
    return lines.join(QLatin1Char('\n'));
}
