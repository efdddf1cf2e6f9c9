/*
 * Keeps the stage records of one table, found by bills ID, and the sums that hang on them.
 * SetTableName names the table and its round, and Open then loads it and prepares index, input
 * characters and rules. Nodes of the measurement tree hold pointers to these records, but only the
 * stage the owner currently shows looks nodes up in that tree; the links are cleared before the
 * records go. A changed amount is added to the record and then to its ancestors, rounded at each
 * level. A new period's table is filled by SQL from the previous period's, after which data set
 * and links are reloaded.
 */
#include "measure/measurement/TStageData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageCalc.h"
#include "measure/measurement/TStageRules.h"
#include "platform/SqlDatabase.h"
#include "project/records/BillsChangeGate.h"
#include "project/records/LedgerTemplateItems.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/util/RoundUtils.h"
#include "project/util/TextUtils.h"

#include <QScopedValueRollback>
#include <QStringList>

namespace
{

// FindRecord finds nothing without this index, so Open adds it to a table that comes without one.
const QString kIndexBillsID = QStringLiteral("idxBID");

// The characters of a formula, which DealQuantity and DealTotalPrice accept
// besides those of a number.
constexpr char kFormulaChars[] = "%()*+-./0123456789=[]^{}";

// The columns a new period takes from the previous period's End columns,
// once as its Pre and once as its End values: each Pre column with its End
// column.
using Col = TStageRecord::Column;
// The first column of a pair is the target, the second the source. A previous EndDealQuantity of
// 30 becomes both PreDealQuantity 30 and EndDealQuantity 30, since the new period has measured
// nothing of its own yet. The price margin is not listed because its carried value is a sum, not a
// copy.
constexpr std::pair<Col, Col> kCarriedColumns[] = {
    { Col::PreDealQuantity, Col::EndDealQuantity },
    { Col::PreDealTotalPrice, Col::EndDealTotalPrice },
    { Col::PreQcQuantity, Col::EndQcQuantity },
    { Col::PreQcTotalPrice, Col::EndQcTotalPrice },
    { Col::PreQcBGLCode, Col::EndQcBGLCode },
    { Col::PreQcBGLNum, Col::EndQcBGLNum },
    { Col::PrePcQuantity, Col::EndPcQuantity },
    { Col::PrePcTotalPrice, Col::EndPcTotalPrice },
    { Col::PrePcBGLCode, Col::EndPcBGLCode },
    { Col::PrePcBGLNum, Col::EndPcBGLNum },
    { Col::PreGatherQuantity, Col::EndGatherQuantity },
    { Col::PreGatherTotalPrice, Col::EndGatherTotalPrice },
};

QString columnName(Col column)
{
    return TStageRecord::ColumnName(column);
}

// The cast is unchecked; it holds because the constructor sets TStageRecord as the record class of
// the data set. A null record stays null, so results of FindKey and AddRecord can be passed
// straight in.
TStageRecord* stageRecord(TndDataRecord* record)
{
    return static_cast<TStageRecord*>(record);
}

// The first part of a bill code split at "-" (blanks separate parts too),
// and whether there is a second.
struct LeadingCodePart {
    QString first;
    bool hasMore = false;
};

// "203-1-a" gives "203" with more to follow, "203" gives "203" without. An empty code gives an
// empty part without more.
LeadingCodePart leadingCodePart(const QString& code)
{
    bool plain = true;
    for (const QChar c : code) {
        // Blanks, control characters and quotes matter to the delimited-text split, so a code with
        // any of them takes the slower path below. For the others a cut at the first dash is
        // enough and no list is built.
        if (c.unicode() <= 32 || c == QLatin1Char('"')) {
            plain = false;
            break;
        }
    }
    if (plain) {
        const qsizetype dash = code.indexOf(QLatin1Char('-'));
        if (dash < 0)
            return { code, false };
        return { code.left(dash), true };
    }
    const QStringList parts = SplitDelimitedText(code, QLatin1Char('-'));
    if (parts.isEmpty())
        return {};
    return { parts.first(), parts.size() >= 2 };
}

} // namespace

TStageData::TStageData(IMeasureOwner& owner)
    : m_owner(owner)
    , m_provider(std::make_unique<TndADOProvider>())
    , m_stage(std::make_unique<TndDataSet>(QStringLiteral("nddStage")))
    , m_rules(std::make_unique<TStageRules>(*this, owner))
{
    m_stage->SetProvider(m_provider.get());
    // Must be set before the data set creates records, as every access here casts them to
    // TStageRecord.
    m_stage->OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TStageRecord>(); };
    // Records come and go in a read-only round by no way at all, but for a
    // bookmark's record of no figure in the last period.
    m_stage->BeforeAddRecord = [this](TndDataRecord*, bool&) { RefuseIfReadOnly(); };
    m_stage->BeforeDeleteRecord = [this](TndDataRecord*, bool&) { RefuseIfReadOnly(); };
}

TStageData::~TStageData()
{
    // No node of the measurement tree keeps a link into records that go.
    if (TBillsMeasureData* measure = m_owner.MeasureData())
        measure->ClearStageRecordLinksInto(*m_stage);
    // The data set goes before the provider it is bound to.
    m_stage.reset();
    m_provider.reset();
}

// ---- open, close, save ---------------------------------------------------------

void TStageData::SetTableName(const QString& tableName)
{
    m_provider->SetTableName(tableName);
    // "Refer" is the contractor's report, "Audit<n>" audit round n.
    const QString audit = QStringLiteral("Audit");
    // "Audit3" gives 3 and "Refer" gives 0. A name whose rest after "Audit" is no number also
    // gives 0, because toInt returns 0 on failure.
    m_stageIndex = tableName.startsWith(audit, Qt::CaseInsensitive) ? tableName.mid(audit.size()).toInt() : 0;
}

const QString& TStageData::TableName() const
{
    return m_provider->TableName();
}

void TStageData::Open(SqlDatabase& connection)
{
    // The connection comes first because the data set loads through the provider. Index, input
    // characters and the fields of the rules follow the opening, as they are looked up in the open
    // data set.
    m_provider->SetConnection(&connection);
    m_stage->Open();
    addMissingIndex();
    setFormulaInputChars();
    m_rules->ResolveFields();
}

void TStageData::Close()
{
    // The nodes hold plain pointers to the records, so they are unlinked while the records still
    // exist.
    if (TBillsMeasureData* measure = m_owner.MeasureData())
        measure->ClearStageRecordLinksInto(*m_stage);
    m_stage->Close();
    m_rules->ForgetFields();
}

bool TStageData::IsOpen() const
{
    return m_stage->Active();
}

void TStageData::Save()
{
    m_stage->Save();
}

void TStageData::addMissingIndex()
{
    if (!m_stage->FindIndex(kIndexBillsID))
        m_stage->AddIndex(kIndexBillsID, TStageRecord::ColumnName(TStageRecord::Column::BillsID));
}

void TStageData::setFormulaInputChars()
{
    const StageKindColumnNames deal = stageKindColumnNames(MeasureKind::Deal);
    TndField* quantity = m_stage->FindField(deal.quantity);
    if (!quantity)
        return;
    // The formula characters are added to the quantity field's own set; the amount field then gets
    // this same set in place of its own.
    TndCharSet chars = quantity->TypeCharSet();
    for (const char* c = kFormulaChars; *c; ++c)
        chars.set(static_cast<unsigned char>(*c));
    quantity->SetTypeCharSet(chars);
    if (TndField* amount = m_stage->FindField(deal.totalPrice))
        amount->SetTypeCharSet(chars);
}

// ---- records -------------------------------------------------------------------

TStageRecord* TStageData::FindRecord(int billsID) const
{
    // A closed data set counts as having no record, so lookups may be made before Open and after
    // Close.
    if (!m_stage->Active() || !m_stage->FindIndex(kIndexBillsID))
        return nullptr;
    return stageRecord(m_stage->FindKey(kIndexBillsID, billsID));
}

TStageRecord* TStageData::LocateOrAddRecord(int billsID)
{
    if (TStageRecord* record = FindRecord(billsID))
        return record;
    // Adding passes through BeforeAddRecord, which throws in a read-only round. The bills ID is
    // written before EndUpdate, so the record's bracket closes on a record that already has its
    // key.
    TStageRecord* record = stageRecord(m_stage->AddRecord(true));
    if (!record)
        return nullptr;
    record->BillsID()->SetAsInteger(billsID);
    record->EndUpdate();
    return record;
}

TStageRecord* TStageData::FindOrAddRecord(int billsID)
{
    if (TStageRecord* record = FindRecord(billsID))
        return record;
    return LocateOrAddRecord(billsID);
}

bool TStageData::IsBookmarkValue(const TndValue* value)
{
    // A null value gets an empty field name, which matches neither column and gives false.
    const QString field = value ? value->FieldName() : QString();
    return field.compare(QLatin1String("HasBookMark"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("MarkMemo"), Qt::CaseInsensitive) == 0;
}

bool TStageData::TakesBookmarks() const
{
    // Refused only when both hold: the round is read-only and the period is a past one. A
    // read-only round of the last period still takes bookmarks.
    return !IsReadOnly() || !m_owner.IsHistoryPeriod();
}

TStageRecord* TStageData::BookmarkRecord(int billsID)
{
    if (TStageRecord* record = FindRecord(billsID))
        return record;
    // The flag lets the add below past RefuseIfReadOnly. It is put back on leaving, by exception
    // too, so no later write slips through. In a past period it is false and a read-only round
    // throws as usual.
    const QScopedValueRollback<bool> adding(m_addingBookmark, TakesBookmarks());
    return LocateOrAddRecord(billsID);
}

void TStageData::DeleteBillsRecord(int billsID)
{
    TStageRecord* record = FindRecord(billsID);
    if (!record)
        return;
    // The node drops its link first, or it would point at a record that is gone. A link to some
    // other record is left alone.
    if (TMeasureBillsIDTreeNode* node = MeasureNodeOf(billsID); node && node->StageRecord() == record)
        node->SetStageRecord(nullptr);
    m_stage->DeleteRecord(record);
}

// ---- brackets and handlers -----------------------------------------------------

bool TStageData::IsReadOnly() const
{
    // The owner's answer is about the viewed stage, so a stage that is not viewed never counts as
    // read-only here.
    return IsViewedStage() && m_owner.IsMeasureReadOnly();
}

QString TStageData::ReadOnlyMessage()
{
    return BillsReadOnlyViewMessage();
}

void TStageData::RefuseIfReadOnly() const
{
    if (IsReadOnly() && !m_addingBookmark)
        throw EReadOnlyStage(
            ReadOnlyMessage(), QStringLiteral("write into the read-only stage table %1").arg(TableName()));
}

void TStageData::BeginUpdate()
{
    // Bulk work (imports, pastes) writes into the round: none in a
    // read-only one.
    RefuseIfReadOnly();
    // Counted only after the read-only check: when that throws, nothing was suspended and no
    // EndUpdate is owed.
    ++m_updateCount;
    m_rules->Suspend();
    m_stage->BeginUpdate();
}

void TStageData::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the data set and the rules are not
    // released once too often.
    if (m_updateCount == 0)
        return;
    --m_updateCount;
    // The reverse of BeginUpdate: the data set finishes its bracket while the rules are still
    // suspended, so they do not answer the changes it reports on closing.
    m_stage->EndUpdate();
    m_rules->Resume();
}

TStageData::RulesOff::RulesOff(TStageData& stage)
    : m_stage(stage)
{
    // Unlike BeginUpdate this neither checks for a read-only round nor brackets the data set;
    // callers that need those do them themselves, as TStageCalc does.
    m_stage.m_rules->Suspend();
}

TStageData::RulesOff::~RulesOff()
{
    m_stage.m_rules->Resume();
}

// ---- the measurement tree ------------------------------------------------------

bool TStageData::IsViewedStage() const
{
    return m_owner.StageData() == this;
}

TMeasureBillsIDTreeNode* TStageData::MeasureNodeOf(int billsID) const
{
    // The tree shows the viewed stage's figures only. Another stage gets no node, and callers must
    // take null as "nothing to carry upwards".
    if (!IsViewedStage())
        return nullptr;
    TBillsMeasureData* measure = m_owner.MeasureData();
    if (!measure || !measure->Tree().Active())
        return nullptr;
    return static_cast<TMeasureBillsIDTreeNode*>(measure->Tree().FindNode(billsID));
}

TStageRecord* TStageData::LinkedRecord(TMeasureBillsIDTreeNode& node)
{
    // The node's link spares the index lookup. A node without one gets its record found or added,
    // and keeps the link for the next call.
    if (TStageRecord* record = node.StageRecord())
        return record;
    TStageRecord* record = FindOrAddRecord(node.ID());
    node.SetStageRecord(record);
    return record;
}

void TStageData::relinkMeasureTree()
{
    if (!IsViewedStage())
        return;
    if (TBillsMeasureData* measure = m_owner.MeasureData())
        measure->LinkStageRecords();
}

// ---- totals --------------------------------------------------------------------

double TStageData::GetStageValue(int id, StagePeriod period, MeasureKind kind) const
{
    // A bill without a record has measured nothing and counts as 0.
    const TStageRecord* record = FindRecord(id);
    return record ? floatOf(stageAmountColumn(*record, period, kind)) : 0;
}

double TStageData::GetBillsTotal(StagePeriod period, MeasureKind kind) const
{
    return LedgerTotalOf([&](int id) { return GetStageValue(id, period, kind); });
}

double TStageData::GetChapterGatherTotal(int chapter) const
{
    if (!m_stage->Active())
        return 0;
    double total = 0;
    for (int i = 0; i < m_stage->RecordCount(); ++i) {
        const TStageRecord* record = stageRecord(m_stage->Records(i));
        const TMeasureBillsIDTreeNode* node = MeasureNodeOf(integerOf(record->BillsID()));
        // Parents hold the sums of their children, so counting them too would double the amounts.
        // Records without a node are skipped as well, which makes the total 0 for a stage that is
        // not viewed.
        if (!node || node->GetHasChildren())
            continue;
        const TBillsRecord* bills = node->GetBillsRecord();
        // A bill without a chapter gives an empty optional, which equals no chapter number, not
        // even 0.
        if (ChapterOfBillCode(bills ? textOf(bills->B_Code()) : QString()) == chapter)
            total += floatOf(record->GatherTotalPrice());
    }
    return total;
}

std::optional<int> TStageData::ChapterOfBillCode(const QString& bCode)
{
    const LeadingCodePart part = leadingCodePart(bCode);
    if (!part.hasMore)
        return std::nullopt;
    bool ok = false;
    const int number = part.first.toInt(&ok);
    // Integer division by 100: "203-1" gives 2 and "1004-2" gives 10. A first part that is no
    // number counts as 0 and lands in chapter 0, as does "99-1", whereas "203" without a dash has
    // no chapter at all.
    return (ok ? number : 0) / 100;
}

// ---- the sums of one change ----------------------------------------------------

void TStageData::AddGatherChange(TMeasureBillsIDTreeNode& node, TStageRecord& record, double dA, double dQ)
{
    // dA is the change of the amount, dQ that of the quantity. With a gather amount of 100, an End
    // amount of 250 and dA 20, the record gets 120 and 270, and each ancestor's two amounts grow
    // by 20. Quantities stay at the bill, since parents sum amounts only.
    const RoundingDigits digits = m_owner.MeasureDigits();
    updateFloat(record.GatherQuantity(), RoundQuantity(digits, floatOf(record.GatherQuantity()) + dQ));
    updateFloat(record.GatherTotalPrice(), RoundTotalPrice(digits, floatOf(record.GatherTotalPrice()) + dA));
    updateFloat(record.EndGatherQuantity(), RoundQuantity(digits, floatOf(record.EndGatherQuantity()) + dQ));
    updateFloat(record.EndGatherTotalPrice(), RoundTotalPrice(digits, floatOf(record.EndGatherTotalPrice()) + dA));
    AddToAncestors(node, &TStageRecord::GatherTotalPrice, &TStageRecord::EndGatherTotalPrice, dA);
}

void TStageData::AddToAncestors(TMeasureBillsIDTreeNode& node, Column column, Column endColumn, double x)
{
    const RoundingDigits digits = m_owner.MeasureDigits();
    // Starts at the parent: the caller has already changed the node's own record.
    for (auto* ancestor = static_cast<TMeasureBillsIDTreeNode*>(node.Parent()); ancestor;
         ancestor = static_cast<TMeasureBillsIDTreeNode*>(ancestor->Parent())) {
        // An ancestor not measured so far gets its record here, so the change reaches the top
        // without a gap.
        TStageRecord* record = LinkedRecord(*ancestor);
        if (!record)
            continue;
        TndValue* value = (record->*column)();
        TndValue* end = (record->*endColumn)();
        updateFloat(value, RoundTotalPrice(digits, floatOf(value) + x));
        updateFloat(end, RoundTotalPrice(digits, x + floatOf(end)));
    }
}

// ---- price margin and node 54 --------------------------------------------------

double TStageData::MaterialDeltaSum(int billsID) const
{
    const IMaterialHook* materials = m_owner.Materials();
    // Without material price adjustment the sum is 0, and so is every margin computed from it.
    return materials ? materials->BillsMaterialDeltaSum(billsID) : 0.0;
}

double TStageData::UpdatePriceMargin(int billsID)
{
    TStageRecord* record = FindRecord(billsID);
    if (!record)
        return 0;
    const RoundingDigits digits = m_owner.MeasureDigits();
    // A gather quantity of 10 with a delta sum of 1.5 gives a margin of 15. If the old one was 12,
    // the ancestors get the change of 3 and 3 is returned. The gather quantity must therefore be
    // up to date before this is called.
    const double margin = RoundTotalPrice(digits, floatOf(record->GatherQuantity()) * MaterialDeltaSum(billsID));
    const double old = floatOf(record->PM_TotalPrice());
    if (margin == old)
        return 0;
    updateFloat(record->PM_TotalPrice(), margin);
    const double change = margin - old;
    TMeasureBillsIDTreeNode* node = MeasureNodeOf(billsID);
    // The record has its new margin by now, but without a node there are no ancestors to take the
    // change, and 0 is returned.
    if (!node)
        return 0;
    for (auto* ancestor = static_cast<TMeasureBillsIDTreeNode*>(node->Parent()); ancestor;
         ancestor = static_cast<TMeasureBillsIDTreeNode*>(ancestor->Parent())) {
        if (TStageRecord* parent = LinkedRecord(*ancestor))
            updateFloat(parent->PM_TotalPrice(), RoundTotalPrice(digits, floatOf(parent->PM_TotalPrice()) + change));
    }
    return change;
}

void TStageData::RecalculateNode54Gather()
{
    TStageRecord* record = FindRecord(kMaterialAdjustmentID);
    TMeasureBillsIDTreeNode* node = MeasureNodeOf(kMaterialAdjustmentID);
    if (!record || !node)
        return;
    const RoundingDigits digits = m_owner.MeasureDigits();
    // The Pc quantity is left out, as in TStageCalc: a unit-price change alters the amount paid,
    // not the quantity done.
    const double quantity = RoundQuantity(digits, floatOf(record->DealQuantity()) + floatOf(record->QcQuantity()));
    const double amount = RoundTotalPrice(
        digits, floatOf(record->DealTotalPrice()) + floatOf(record->QcTotalPrice()) + floatOf(record->PcTotalPrice()));
    // Passing on differences moves the gather, End and ancestor values alike. Deal 100, Qc 20 and
    // Pc 5 make 125; against a stored 110, dA is 15.
    const double dA = amount - floatOf(record->GatherTotalPrice());
    const double dQ = quantity - floatOf(record->GatherQuantity());
    if (dA != 0 || dQ != 0)
        AddGatherChange(*node, *record, dA, dQ);
}

// ---- recalculations ------------------------------------------------------------

void TStageData::CalculateXmjTotals()
{
    // A new calculator for each run takes the owner's present digits, which it reads once when
    // constructed.
    TStageCalc(*this).CalculateXmjTotals();
}

void TStageData::RecalculateForPriceChange(int billsID)
{
    m_rules->RecalculateForPriceChange(billsID);
}

// ---- change orders -------------------------------------------------------------

void TStageData::MergeBGLCodes(TStageRecord& record, MeasureKind kind)
{
    // A kind without End columns for change orders has nothing to merge and is left as it is.
    const StageKindColumns c = stageKindColumns(record, kind);
    if (!c.endBglCode || !c.endBglNum)
        return;
    // Built from the Pre lists plus this period's own, not from the old End lists, so calling it
    // again does not count a change order twice.
    QString codes = textOf(c.preBglCode);
    QString nums = textOf(c.preBglNum);
    MergeCodeQuantityLists(codes, nums, textOf(c.bglCode), textOf(c.bglNum));
    TMeasureBaseRecord::UpdateStringValue(c.endBglCode, codes);
    TMeasureBaseRecord::UpdateStringValue(c.endBglNum, nums);
}

// ---- a new period --------------------------------------------------------------

void TStageData::CopyFromPreviousPhase(const QString& sourceTable, const QString& sourceSchema)
{
    // Asked for explicitly because the INSERT below writes to the database directly, past the data
    // set's handlers.
    RefuseIfReadOnly();
    // The two lists are matched by position in the INSERT, so each target added needs its source
    // added at the same place.
    QStringList targets { columnName(Col::BillsID) };
    QStringList sources { columnName(Col::BillsID) };
    for (const auto& [pre, end] : kCarriedColumns) {
        targets << columnName(pre);
        sources << columnName(end);
    }
    for (const auto& [pre, end] : kCarriedColumns) {
        targets << columnName(end);
        sources << columnName(end);
    }
    // The price margin of all earlier periods: what the previous period had
    // before it plus its own.
    targets << columnName(Col::PM_PreTotalPrice);
    // In SQL a sum with NULL is NULL, so a missing part is taken as 0: 120 before and 30 in the
    // period give 150, and 120 with no margin of its own stays 120.
    sources << QStringLiteral("COALESCE(%1, 0) + COALESCE(%2, 0)")
                   .arg(columnName(Col::PM_PreTotalPrice), columnName(Col::PM_TotalPrice));

    const auto reload = [this] {
        if (!m_stage->Active())
            return;
        // The SQL changed the table behind the data set. After reading it again, the nodes must be
        // linked to the records now loaded.
        m_stage->Refresh();
        relinkMeasureTree();
    };
    try {
        SqlDatabase* db = m_provider->Connection();
        if (!db)
            throw EQmError(QStringLiteral("期数据库未打开。"), QStringLiteral("stage copy without a connection"));
        if (!db->hasTable(sourceTable, sourceSchema))
            throw EQmError(QStringLiteral("上期数据中没有表[%1]。").arg(sourceTable),
                QStringLiteral("%1.%2 missing").arg(sourceSchema, sourceTable));
        // Both schemas must be reachable over this one connection, "main" being its own database
        // in SQLite. The statement only adds rows; it clears none that the target table already
        // has.
        db->execute(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4.%5")
                        .arg(SqlDatabase::quoteIdentifier(TableName()), targets.join(QStringLiteral(", ")),
                            sources.join(QStringLiteral(", ")), SqlDatabase::quoteIdentifier(sourceSchema),
                            SqlDatabase::quoteIdentifier(sourceTable)));
    } catch (...) {
        // After a failure, too, records and links are brought in line with the table before the
        // error goes on to the caller.
        reload();
        throw;
    }
    reload();
    // The carried price margin is a sum of two rounded amounts.
    if (m_stage->Active()) {
        const RoundingDigits digits = m_owner.MeasureDigits();
        // The bracket keeps the change rules suspended, so rounding a carried margin sets off no
        // further calculation.
        UpdateGuard update(*this);
        for (int i = 0; i < m_stage->RecordCount(); ++i) {
            TStageRecord* record = stageRecord(m_stage->Records(i));
            const double margin = floatOf(record->PM_PreTotalPrice());
            // Adding doubles can leave a tail, as 0.1 + 0.2 gives 0.30000000000000004; with two
            // digits this becomes 0.3 again.
            TMeasureBaseRecord::UpdateFloatValue(record->PM_PreTotalPrice(), RoundTotalPrice(digits, margin));
        }
    }
}
