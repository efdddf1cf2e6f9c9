/*
 * Connects the measurement to a tender and to each of its periods. The tender's module owns the
 * measurement data built on the ledger and tells it which neighbours are usable at the moment: the
 * stage, certificates, payment, materials and change orders. The period's module opens, saves and
 * replaces the stage table being viewed. Tender events tie the two together: a relink hands the
 * open stage to the ledger and the measurement tree, and closing the period takes it away again.
 * Chapter totals are summed from a remembered choice of stage records, which watches on the data
 * sets discard when it may no longer hold.
 */
#include "measure/measurement/TMeasureModules.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/TDataSetWatch.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/IStageHooks.h"
#include "measure/measurement/MeasureKind.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/TPaymentModules.h"
#include "platform/UserInteraction.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/schema/FieldName.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"

#include <QSet>
#include <map>
#include <optional>

// ---- the tender's measurement --------------------------------------------------

TMeasureModule::TMeasureModule(TProjectData& tender)
    : m_tender(tender)
{
    // Without the ledger there are no bills to measure and m_measure stays null, which opening,
    // column binding and event handling each test first.
    if (TLedgerModules* ledger = TLedgerModules::Of(tender))
        m_measure
            = std::make_unique<TBillsMeasureData>(*this, ledger->BillsData().nddBills(), ledger->CompileData().Tree());
}

// Defined here because deleting the owned TBillsMeasureData needs its complete type.
TMeasureModule::~TMeasureModule() = default;

TMeasureModule* TMeasureModule::Of(const TProjectData& tender)
{
    return tender.FindModule<TMeasureModule>();
}

void TMeasureModule::openModule()
{
    if (!m_measure)
        return;
    m_measure->Open();
    BindDecimalColumns();
}

void TMeasureModule::BindDecimalColumns()
{
    if (!m_measure)
        return;
    const TProjProperties& properties = m_tender.Properties();
    m_measure->BindDecimalColumns(properties.QuantityFormat(), properties.TotalPriceFormat(), properties.PriceFormat());
}

void TMeasureModule::tenderEvent(TenderEvent event)
{
    // Events that arrive before the measurement is open are dropped; there is no tree yet to link
    // or recalculate.
    if (!m_measure || !m_measure->IsOpen())
        return;
    switch (event) {
    case TenderEvent::ViewsRelink:
    case TenderEvent::NewPhaseInitialised:
        linkStage();
        break;
    case TenderEvent::PhaseClosing:
        unlinkStage();
        break;
    case TenderEvent::RecalculateAll:
        RecalculateAll();
        break;
    case TenderEvent::RecalculationCheck:
        recalculateIfNeeded();
        break;
    default:
        break;
    }
}

void TMeasureModule::linkStage()
{
    TStageData* stage = StageData();
    TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    TStageModule* module = m_tender.PhaseData().FindModule<TStageModule>();
    // The ledger is told before the early return below, so when no stage is open its earlier link
    // is cleared rather than kept.
    if (ledger)
        ledger->SetStageLink(stage ? module : nullptr);
    if (!stage)
        return;
    m_measure->LinkStage();
    m_measure->LinkStageRecords();
}

void TMeasureModule::unlinkStage()
{
    // The tree's links to stage records go first, then the ledger's link to the module, so neither
    // still refers to the stage while its period closes.
    m_measure->ClearStageRecordLinks();
    if (TLedgerModules* ledger = TLedgerModules::Of(m_tender))
        ledger->SetStageLink(nullptr);
}

// The order follows the flow of the figures: the ledger's own totals, the materials' price
// margins, the stage's totals, then the accumulated values. Payment comes last because its items
// read the stage's and the ledger's totals.
void TMeasureModule::RecalculateAll()
{
    if (TLedgerModules* ledger = TLedgerModules::Of(m_tender))
        ledger->CompileData().CalculateAll();
    if (IMaterialHook* materials = Materials())
        materials->CalculatePriceMargin();
    if (TStageData* stage = StageData())
        stage->CalculateXmjTotals();
    m_measure->CalculateAddValues();
    if (IPhasePayHook* pay = PhasePay())
        pay->CalculateAll();
}

bool TMeasureModule::NeedsRecalculation() const
{
    if (!m_measure || !StageData())
        return false;
    // Only the root's children are asked, and the first one whose totals fail the check settles
    // the answer.
    const TndIDTreeNode* root = m_measure->Tree().Root();
    for (const TndIDTreeNode* node : root->Children())
        if (!m_measure->CheckNodeTotals(node))
            return true;
    return false;
}

void TMeasureModule::recalculateIfNeeded()
{
    if (!NeedsRecalculation())
        return;
    // The progress window closes also when the calculation fails.
    struct ProgressHint {
        ProgressHint() { ShowProgressHint(QStringLiteral("检查到有需要计算的清单，请稍候..."), 0, QString(), 0); }
        ~ProgressHint() { CloseProgressHint(); }
    } hint;
    // Goes through the tender and not this module's own RecalculateAll, which covers only the
    // steps listed there.
    m_tender.RecalculateAll();
}

// A module that exists but whose data is not open counts as absent, so callers need only one null
// test. Certificates and StageData keep the same rule.
IChangeOrderHook* TMeasureModule::ChangeOrders() const
{
    const TBGLModule* changes = TBGLModule::Of(m_tender);
    return changes && changes->Data().IsOpen() ? &changes->Data() : nullptr;
}

ICertificateHook* TMeasureModule::Certificates() const
{
    TPhaseData& phase = m_tender.PhaseData();
    // The certificates belong to the period, so they are looked up only while the period is
    // connected.
    TZJJLModule* certificates = phase.IsConnected() ? TZJJLModule::Of(phase) : nullptr;
    return certificates && certificates->Data().IsOpen() ? certificates : nullptr;
}

void TMeasureModule::SpreadGatherZJJL(TndIDTreeNode* node, TndIDTree& tree)
{
    if (TLedgerModules* ledger = TLedgerModules::Of(m_tender))
        ledger->BillsData().SpreadGatherZJJL(node, tree);
}

RoundingDigits TMeasureModule::MeasureDigits() const
{
    return m_tender.Properties().DecimalManager().GetRoundingDigits();
}

// Amounts are compared by the project's total price decimal, not bit by bit.
bool TMeasureModule::SameTotalPrice(double a, double b) const
{
    return m_tender.Properties().DecimalManager().ProjectDecimal().TotalPrice().SameValue(a, b);
}

bool TMeasureModule::IsPhaseConnected() const
{
    return m_tender.PhaseData().IsConnected();
}

bool TMeasureModule::IsLatestStage() const
{
    return m_tender.PhaseData().IsLatestStage();
}

bool TMeasureModule::IsMeasureReadOnly() const
{
    return m_tender.IsMeasureReadOnly();
}

bool TMeasureModule::IsHistoryPeriod() const
{
    return m_tender.IsHistoryPhase();
}

// The test for a usable stage that linking and recalculation rely on: the period is connected, its
// stage module exists and the stage is open. The pointer lasts only until the viewed stage is
// reopened, so it should be fetched again and not kept.
TStageData* TMeasureModule::StageData() const
{
    TPhaseData& phase = m_tender.PhaseData();
    const TStageModule* module = phase.IsConnected() ? phase.FindModule<TStageModule>() : nullptr;
    TStageData* stage = module ? module->Data() : nullptr;
    return stage && stage->IsOpen() ? stage : nullptr;
}

IMaterialHook* TMeasureModule::Materials() const
{
    // Looked up on the tender and not on the period, so the answer does not depend on a connected
    // period.
    return m_tender.FindModule<IMaterialHook>();
}

IPhasePayHook* TMeasureModule::PhasePay() const
{
    TPhaseData& phase = m_tender.PhaseData();
    return phase.IsConnected() ? phase.FindModule<TPhasePayModule>() : nullptr;
}

// ---- the bills of a chapter total ------------------------------------------------

// The stage records a chapter total counts, in stored order, with the data
// sets watched for what could change that choice.
class TStageModule::ChapterMembers
{
public:
    // On the stage side a changed BillsID alters the choice, while a changed GatherTotalPrice
    // alters only a sum. On the bills side the ID, the parent and the code decide whether a bill
    // is a leaf and which chapter it falls in; no amount is watched there, hence the empty field
    // name. bills is null when the tender has no ledger.
    ChapterMembers(TndDataSet& stage, TndDataSet* bills)
        : m_stageWatch(&stage,
            watchFor({ TStageRecord::ColumnName(TStageRecord::Column::BillsID) },
                TStageRecord::ColumnName(TStageRecord::Column::GatherTotalPrice)))
        , m_billsWatch(bills,
              watchFor({ TBillsRecord::ColumnName(TBillsRecord::Column::ID),
                           TBillsRecord::ColumnName(TBillsRecord::Column::ParentID),
                           TBillsRecord::ColumnName(TBillsRecord::Column::B_Code) },
                  {}))
    {
    }

    bool holds(int chapter) const { return m_chapters.contains(chapter); }
    void choose(int chapter, std::vector<const TndValue*> members)
    {
        Chapter& kept = m_chapters[chapter];
        // The set is built from the moved-to vector, since the parameter is empty by then. The
        // vector keeps the stored order for summing; the set makes the lookup in amountChanged
        // quick.
        kept.members = std::move(members);
        kept.memberSet = QSet<const TndValue*>(kept.members.begin(), kept.members.end());
        kept.sum.reset();
        ++m_chosen;
    }
    // Drops all chapters at once, because a changed code or parent can move a bill from one
    // chapter to another. The count of choices is kept.
    void forget() { m_chapters.clear(); }
    // A counted amount changed: its chapter is summed again.
    void amountChanged(const TndValue* value)
    {
        for (auto& [chapter, kept] : m_chapters)
            if (kept.memberSet.contains(value))
                kept.sum.reset();
    }
    // In stored order, as the stage sums them.
    double sum(int chapter)
    {
        // The chapter must have been chosen before; at() throws for an unknown one. With members
        // of 100 and 250 the sum is 350 and is kept. If the 100 becomes 120, amountChanged resets
        // only the sum, and the next call gives 370 from the same members.
        Chapter& kept = m_chapters.at(chapter);
        if (!kept.sum) {
            double total = 0;
            for (const TndValue* value : kept.members)
                total += floatOf(value);
            kept.sum = total;
        }
        return *kept.sum;
    }
    int chosen() const { return m_chosen; }

private:
    struct Chapter {
        std::vector<const TndValue*> members;
        QSet<const TndValue*> memberSet;
        std::optional<double> sum;
    };

    // Forgets the choice when the watched data set changes in a way that can
    // change it: records added or deleted, reloads, and changes of the listed
    // fields, one by one or in a closed update bracket; a change of the amount
    // field only forgets the sums it enters.
    TDataSetWatch::Handler watchFor(QStringList fields, QString amountField)
    {
        return [this, fields = std::move(fields), amountField = std::move(amountField)](
                   const TndValue* value, const TndDataRecord* closedUpdate) {
            // A value means one field changed outside a bracket. Without a value, closedUpdate is
            // the record whose update bracket has closed, and null there means records were added,
            // deleted or reloaded.
            if (value) {
                if (fields.contains(value->FieldName(), Qt::CaseInsensitive))
                    forget();
                else if (!amountField.isEmpty() && isField(value->FieldName(), amountField))
                    amountChanged(value);
                return;
            }
            if (!closedUpdate || anyChanged(*closedUpdate, fields)) {
                forget();
                return;
            }
            // The amount is not tested for a real change here; at worst an unchanged sum is added
            // up once more.
            if (!amountField.isEmpty())
                if (const TndValue* amount = closedUpdate->ValueByName(amountField))
                    amountChanged(amount);
        };
    }

    static bool anyChanged(const TndDataRecord& record, const QStringList& fields)
    {
        for (const QString& field : fields) {
            const TndValue* value = record.ValueByName(field);
            // A field the record lacks counts as changed, so in doubt the choice is made again.
            if (!value || record.ChangedInClosedUpdate(value->Field()))
                return true;
        }
        return false;
    }

    // Declared before the watches, so it is built before them and destroyed after them; their
    // handlers work on it.
    std::map<int, Chapter> m_chapters;
    int m_chosen = 0;
    TDataSetWatch m_stageWatch;
    TDataSetWatch m_billsWatch;
};

// ---- a period's viewed stage ---------------------------------------------------

TStageModule::TStageModule(TPhaseData& phase)
    : m_phase(phase)
{
}

TStageModule::~TStageModule()
{
    // The members hold pointers to the stage's values and watch its data set, so they must go
    // before the stage does.
    m_chapterMembers.reset();
    m_stage.reset();
}

void TStageModule::openModule(bool basic)
{
    if (!basic)
        openViewedStage();
}

void TStageModule::openViewedStage()
{
    TMeasureModule* owner = TMeasureModule::Of(m_phase.Owner());
    if (!owner)
        return;
    // Same order as in the destructor: the old members go before the stage they point into. The
    // new members are built last, once the new stage is open.
    m_chapterMembers.reset();
    m_stage.reset();
    m_stage = std::make_unique<TStageData>(*owner);
    m_stage->SetTableName(TPhaseData::GetStageTableName(m_phase.StageIndex()));
    m_stage->Open(m_phase.GetConnection());
    TLedgerModules* ledger = TLedgerModules::Of(m_phase.Owner());
    m_chapterMembers
        = std::make_unique<ChapterMembers>(m_stage->nddStage(), ledger ? &ledger->BillsData().nddBills() : nullptr);
}

void TStageModule::saveModule(bool basic)
{
    if (!basic && m_stage && m_stage->IsOpen())
        m_stage->Save();
}

void TStageModule::stageChanged()
{
    // The old stage object still carries the table name it was opened with, so its values are
    // saved there before openViewedStage takes the table of the current StageIndex.
    if (m_stage && m_stage->IsOpen())
        m_stage->Save();
    openViewedStage();
}

void TStageModule::initFromPreviousPhase(const QString&, int previousAuditCount)
{
    // The period object keeps the previous period attached as "prevphase"
    // while this runs.
    if (m_stage && m_stage->IsOpen())
        m_stage->CopyFromPreviousPhase(TPhaseData::GetStageTableName(previousAuditCount), QStringLiteral("prevphase"));
}

double TStageModule::GetBillsTotal(StagePeriod period, MeasureKind kind) const
{
    return m_stage && m_stage->IsOpen() ? m_stage->GetBillsTotal(period, kind) : 0;
}

double TStageModule::GetChapterGatherTotal(int chapter) const
{
    if (!m_stage || !m_stage->IsOpen())
        return 0;
    // Only the viewed stage knows its bills' places in the measurement tree.
    const IMeasureOwner& owner = m_stage->Owner();
    TBillsMeasureData* measure = owner.MeasureData();
    // Members can be chosen only when this is the stage the owner shows and the tree is active;
    // otherwise the stage works out the total itself.
    if (!m_chapterMembers || owner.StageData() != m_stage.get() || !measure || !measure->Tree().Active())
        return m_stage->GetChapterGatherTotal(chapter);
    if (!m_chapterMembers->holds(chapter)) {
        std::vector<const TndValue*> members;
        const TndDataSet& records = m_stage->nddStage();
        for (int i = 0; i < records.RecordCount(); ++i) {
            const auto* record = static_cast<const TStageRecord*>(records.Records(i));
            const auto* node
                = static_cast<const TMeasureBillsIDTreeNode*>(measure->Tree().FindNode(integerOf(record->BillsID())));
            // Parents already contain their children's sums. A parent of 300 over leaves of 100
            // and 200 must add 300 to the chapter, not 600, so only leaves count.
            if (!node || node->GetHasChildren())
                continue;
            const TBillsRecord* bills = node->GetBillsRecord();
            if (TStageData::ChapterOfBillCode(bills ? bills->B_Code()->AsString() : QString()) == chapter)
                members.push_back(record->GatherTotalPrice());
        }
        // An empty choice is remembered too, so a chapter without bills is not searched for again
        // at each call.
        m_chapterMembers->choose(chapter, std::move(members));
    }
    return m_chapterMembers->sum(chapter);
}

int TStageModule::ChapterMembersChosen() const
{
    // The count starts again at 0 whenever the viewed stage is reopened, as the members are then
    // built anew.
    return m_chapterMembers ? m_chapterMembers->chosen() : 0;
}

void TStageModule::DeleteBillsRecord(int billsID)
{
    if (m_stage && m_stage->IsOpen())
        m_stage->DeleteBillsRecord(billsID);
}

bool TStageModule::ShowsReadOnlyRound() const
{
    return m_stage && m_stage->IsOpen() && m_stage->IsReadOnly();
}

// ---- joining -------------------------------------------------------------------

void AddMeasureModule(TProjectData& tender)
{
    // The ledger's modules must have joined the tender before this call; otherwise no measurement
    // is added and openViewedStage later opens nothing.
    if (TLedgerModules::Of(tender))
        tender.AddModule(std::make_unique<TMeasureModule>(tender), TLedgerModules::kOpenProgress, -1);
}

void AddStageModule(TPhaseData& phase)
{
    phase.AddModule(std::make_unique<TStageModule>(phase), 140, 80);
}
