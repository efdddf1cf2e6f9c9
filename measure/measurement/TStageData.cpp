#include "measure/measurement/TStageData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "platform/SqlDatabase.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/util/TextUtils.h"

#include <QStringList>

namespace
{

const QString kIndexBillsID = QStringLiteral("idxBID");

// The characters of a formula, which DealQuantity and DealTotalPrice accept
// besides those of a number.
constexpr char kFormulaChars[] = "%()*+-./0123456789=[]^{}";

// The columns a new period takes from the previous period's End columns,
// once as its Pre and once as its End values.
constexpr const char* kCarriedColumns[] = {
    "DealQuantity",
    "DealTotalPrice",
    "QcQuantity",
    "QcTotalPrice",
    "QcBGLCode",
    "QcBGLNum",
    "PcQuantity",
    "PcTotalPrice",
    "PcBGLCode",
    "PcBGLNum",
    "GatherQuantity",
    "GatherTotalPrice",
};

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

LeadingCodePart leadingCodePart(const QString& code)
{
    bool plain = true;
    for (const QChar c : code) {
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
{
    m_stage->SetProvider(m_provider.get());
    m_stage->OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TStageRecord>(); };
    // Records come and go in a read-only round by no way at all.
    m_stage->BeforeAddRecord = [this](TndDataRecord*, bool&) { refuseIfReadOnly(); };
    m_stage->BeforeDeleteRecord = [this](TndDataRecord*, bool&) { refuseIfReadOnly(); };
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
}

const QString& TStageData::TableName() const
{
    return m_provider->TableName();
}

void TStageData::Open(SqlDatabase& connection)
{
    m_provider->SetConnection(&connection);
    m_stage->Open();
    addMissingIndex();
    setFormulaInputChars();
    resolveRuleFields();
    if (m_rulesOffCount == 0)
        attachHandlers();
}

void TStageData::Close()
{
    if (TBillsMeasureData* measure = m_owner.MeasureData())
        measure->ClearStageRecordLinksInto(*m_stage);
    m_stage->Close();
    m_ruleFields = {};
    m_dealQuantityField = nullptr;
    m_qcQuantityField = nullptr;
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
        m_stage->AddIndex(kIndexBillsID, QStringLiteral("BillsID"));
}

void TStageData::setFormulaInputChars()
{
    TndField* quantity = m_stage->FindField(QStringLiteral("DealQuantity"));
    if (!quantity)
        return;
    TndCharSet chars = quantity->TypeCharSet();
    for (const char* c = kFormulaChars; *c; ++c)
        chars.set(static_cast<unsigned char>(*c));
    quantity->SetTypeCharSet(chars);
    if (TndField* amount = m_stage->FindField(QStringLiteral("DealTotalPrice")))
        amount->SetTypeCharSet(chars);
}

void TStageData::resolveRuleFields()
{
    size_t i = 0;
    for (MeasureKind kind : kMeasureKinds) {
        const QString name = measureKindName(kind);
        for (const char* suffix : { "Quantity", "Formula", "TotalPrice" })
            m_ruleFields[i++] = { m_stage->FindField(name + QLatin1String(suffix)), kind };
    }
    m_dealQuantityField = m_stage->FindField(QStringLiteral("DealQuantity"));
    m_qcQuantityField = m_stage->FindField(QStringLiteral("QcQuantity"));
}

const TStageData::RuleField* TStageData::ruleFieldOf(const TndValue* value) const
{
    const TndField* field = value->Field();
    for (const RuleField& rule : m_ruleFields)
        if (rule.field && rule.field == field)
            return &rule;
    return nullptr;
}

// ---- records -------------------------------------------------------------------

TStageRecord* TStageData::FindRecord(int billsID) const
{
    if (!m_stage->Active() || !m_stage->FindIndex(kIndexBillsID))
        return nullptr;
    return stageRecord(m_stage->FindKey(kIndexBillsID, billsID));
}

TStageRecord* TStageData::LocateOrAddRecord(int billsID)
{
    if (TStageRecord* record = FindRecord(billsID))
        return record;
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

void TStageData::DeleteBillsRecord(int billsID)
{
    TStageRecord* record = FindRecord(billsID);
    if (!record)
        return;
    if (TMeasureBillsIDTreeNode* node = nodeOf(billsID); node && node->StageRecord() == record)
        node->SetStageRecord(nullptr);
    m_stage->DeleteRecord(record);
}

// ---- brackets and handlers -----------------------------------------------------

bool TStageData::IsReadOnly() const
{
    return isViewedStage() && m_owner.IsMeasureReadOnly();
}

QString TStageData::ReadOnlyMessage()
{
    return QStringLiteral("当前查看的计量数据为只读（往期、非最新一轮审核或已审批的期），不能修改。");
}

void TStageData::refuseIfReadOnly() const
{
    if (IsReadOnly())
        throw EReadOnlyStage(
            ReadOnlyMessage(), QStringLiteral("write into the read-only stage table %1").arg(TableName()));
}

void TStageData::BeginUpdate()
{
    // Bulk work (imports, pastes) writes into the round: none in a
    // read-only one.
    refuseIfReadOnly();
    ++m_updateCount;
    ++m_rulesOffCount;
    detachHandlers();
    m_stage->BeginUpdate();
}

void TStageData::EndUpdate()
{
    if (m_updateCount == 0)
        return;
    --m_updateCount;
    m_stage->EndUpdate();
    if (--m_rulesOffCount == 0)
        attachHandlers();
}

TStageData::RulesOff::RulesOff(TStageData& stage)
    : m_stage(stage)
{
    ++m_stage.m_rulesOffCount;
    m_stage.detachHandlers();
}

TStageData::RulesOff::~RulesOff()
{
    if (--m_stage.m_rulesOffCount == 0 && m_stage.m_stage->Active())
        m_stage.attachHandlers();
}

void TStageData::attachHandlers()
{
    m_stage->BeforeValueChange = [this](TndValue* value, const QVariant&, bool&) {
        refuseIfReadOnly();
        beforeValueChange(value);
    };
    m_stage->AfterValueChanged = [this](TndValue* value) { afterValueChanged(value); };
}

void TStageData::detachHandlers()
{
    m_stage->BeforeValueChange = nullptr;
    m_stage->AfterValueChanged = nullptr;
}

// ---- the measurement tree ------------------------------------------------------

bool TStageData::isViewedStage() const
{
    return m_owner.StageData() == this;
}

TMeasureBillsIDTreeNode* TStageData::nodeOf(int billsID) const
{
    if (!isViewedStage())
        return nullptr;
    TBillsMeasureData* measure = m_owner.MeasureData();
    if (!measure || !measure->Tree().Active())
        return nullptr;
    return static_cast<TMeasureBillsIDTreeNode*>(measure->Tree().FindNode(billsID));
}

TStageRecord* TStageData::linkedRecord(TMeasureBillsIDTreeNode* node)
{
    if (TStageRecord* record = node->StageRecord())
        return record;
    TStageRecord* record = FindOrAddRecord(node->ID());
    node->SetStageRecord(record);
    return record;
}

void TStageData::relinkMeasureTree()
{
    if (!isViewedStage())
        return;
    if (TBillsMeasureData* measure = m_owner.MeasureData())
        measure->LinkStageRecords();
}

// ---- totals --------------------------------------------------------------------

double TStageData::GetStageValue(int id, int period, int kind) const
{
    const TStageRecord* record = FindRecord(id);
    if (!record)
        return 0;
    const bool end = period == kEnd;
    const bool pre = period == kPre;
    const TndValue* value = nullptr;
    switch (kind) {
    case kDeal:
        value = end ? record->EndDealTotalPrice() : pre ? record->PreDealTotalPrice() : record->DealTotalPrice();
        break;
    case kQc:
        value = end ? record->EndQcTotalPrice() : pre ? record->PreQcTotalPrice() : record->QcTotalPrice();
        break;
    case kPc:
        value = end ? record->EndPcTotalPrice() : pre ? record->PrePcTotalPrice() : record->PcTotalPrice();
        break;
    case kGather:
        value = end ? record->EndGatherTotalPrice() : pre ? record->PreGatherTotalPrice() : record->GatherTotalPrice();
        break;
    default:
        break;
    }
    return floatOf(value);
}

double TStageData::GetBillsTotal(int period, int kind) const
{
    return GetNode1StageValue(period, kind) + GetNode2StageValue(period, kind) + GetNode3StageValue(period, kind)
        + GetNode7StageValue(period, kind) + GetNode15StageValue(period, kind) - GetNode16StageValue(period, kind)
        + GetNode34StageValue(period, kind) + GetNode9StageValue(period, kind);
}

double TStageData::GetChapterGatherTotal(int chapter) const
{
    if (!m_stage->Active())
        return 0;
    double total = 0;
    for (int i = 0; i < m_stage->RecordCount(); ++i) {
        const TStageRecord* record = stageRecord(m_stage->Records(i));
        const TMeasureBillsIDTreeNode* node = nodeOf(integerOf(record->BillsID()));
        if (!node || node->GetHasChildren())
            continue;
        const TBillsRecord* bills = node->GetBillsRecord();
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
    return (ok ? number : 0) / 100;
}

// ---- change orders -------------------------------------------------------------

void TStageData::MergeBGLCodes(TStageRecord& record, MeasureKind kind)
{
    const StageKindColumns c = stageKindColumns(record, kind);
    if (!c.endBglCode || !c.endBglNum)
        return;
    QString codes = textOf(c.preBglCode);
    QString nums = textOf(c.preBglNum);
    MergeCodeQuantityLists(codes, nums, textOf(c.bglCode), textOf(c.bglNum));
    TMeasureBaseRecord::UpdateStringValue(c.endBglCode, codes);
    TMeasureBaseRecord::UpdateStringValue(c.endBglNum, nums);
}

// ---- a new period --------------------------------------------------------------

void TStageData::CopyFromPreviousPhase(const QString& sourceTable, const QString& sourceSchema)
{
    refuseIfReadOnly();
    QStringList targets { QStringLiteral("BillsID") };
    QStringList sources { QStringLiteral("BillsID") };
    for (const char* prefix : { "Pre", "End" }) {
        for (const char* column : kCarriedColumns) {
            targets << QLatin1String(prefix) + QLatin1String(column);
            sources << QStringLiteral("End") + QLatin1String(column);
        }
    }
    // The price margin of all earlier periods: what the previous period had
    // before it plus its own.
    targets << QStringLiteral("PM_PreTotalPrice");
    sources << QStringLiteral("COALESCE(PM_PreTotalPrice, 0) + COALESCE(PM_TotalPrice, 0)");

    const auto reload = [this] {
        if (!m_stage->Active())
            return;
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
        db->execute(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4.%5")
                        .arg(SqlDatabase::quoteIdentifier(TableName()), targets.join(QStringLiteral(", ")),
                            sources.join(QStringLiteral(", ")), SqlDatabase::quoteIdentifier(sourceSchema),
                            SqlDatabase::quoteIdentifier(sourceTable)));
    } catch (...) {
        reload();
        throw;
    }
    reload();
    // The carried price margin is a sum of two rounded amounts.
    if (m_stage->Active()) {
        const RoundingDigits digits = m_owner.MeasureDigits();
        UpdateGuard update(*this);
        for (int i = 0; i < m_stage->RecordCount(); ++i) {
            TStageRecord* record = stageRecord(m_stage->Records(i));
            const double margin = floatOf(record->PM_PreTotalPrice());
            TMeasureBaseRecord::UpdateFloatValue(record->PM_PreTotalPrice(), RoundTotalPrice(digits, margin));
        }
    }
}
