/*
 * Merges the bills, payment items and properties of many tenders into one model. Run splits the
 * tenders into ordinary and special ones, and runLists opens, reads and closes them one after
 * another, ordinary ones first. Then the tree is calculated and the callback receives the finished
 * model, which is freed as soon as the callback returns or anything throws. TZoneProjGather reuses
 * this run but replaces the steps that open a tender and read its periods, so that it can work out
 * figures for a range of periods.
 */
#include "gather/project/TProjGather.h"

#include "gather/project/TProjGatherDealPay.h"
#include "gather/project/TProjGatherTender.h"
#include "gather/project/TProjGatherTree.h"
#include "platform/StepClock.h"
#include "project/util/WorkPoint.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{

const char* const kGatheredProperties[] = { "ContractPrice", "MaterialSubsist", "StartedSubsist" };

QString failureText(const TGatherProjInfo& entry, const QString& reason)
{
    return QStringLiteral("标段“%1”汇总失败：%2").arg(entry.Name, reason);
}

// A sign of -1 takes the values off again, which the zone gather uses for its begin period.
void addMeasured(TMeasureCalc& calc, const TGatherMeasured& values, double sign = 1)
{
    for (int k = 0; k < TMeasureCalc::Count; ++k) {
        calc.Cells[size_t(k)].Quantity += sign * values[size_t(k)].Quantity;
        calc.Cells[size_t(k)].TotalPrice += sign * values[size_t(k)].TotalPrice;
    }
}

// Whether a tender's figures hold a quantity or an amount.
bool hasFigures(TProjCalc& figures)
{
    // Each value is tested by itself, not their sum, so 5 in one cell and -5 in another still
    // count as figures.
    bool any = std::any_of(
        figures.DesignQuantities.begin(), figures.DesignQuantities.end(), [](double value) { return value != 0; });
    figures.ForEachCell([&any](const TReCalcData& cell) { any = any || cell.Quantity != 0 || cell.TotalPrice != 0; });
    return any;
}

} // namespace

TProjGather::TProjGather(int xmjRule, int billsRule, GatheredEvent onGathered)
    : Opener([](const TGatherProjInfo& entry) { return TProjGatherTender::Open(entry); })
    , m_xmjRule(xmjRule)
    , m_billsRule(billsRule)
    , m_onGathered(std::move(onGathered))
{
}

// Defined here because the owned model classes must be complete types where they are destroyed.
TProjGather::~TProjGather() = default;

const TGatherTenderExtras* TProjGather::OrdinaryExtras(int i) const
{
    // The index counts ordinary tenders in the order Run received them. The pointer is good only
    // during the callback, as the list is cleared afterwards.
    return i >= 0 && i < int(m_ordinaryExtras.size()) ? &m_ordinaryExtras[size_t(i)] : nullptr;
}

const TGatherTenderExtras* TProjGather::SpecialExtras(int k) const
{
    // Here k is the position among the special tenders, not the special type. A tender that was
    // skipped has no extras and gives nullptr as well.
    if (k < 0 || k >= int(m_specialExtras.size()) || !m_specialExtras[size_t(k)])
        return nullptr;
    return &*m_specialExtras[size_t(k)];
}

// ---- the run ---------------------------------------------------------------------

void TProjGather::Run(const QList<TGatherProjInfo>& tenders, const std::optional<QStringList>& specialTypes)
{
    // The split keeps the order of the list: kinds 0, 2, 0, 1 give ordinary tenders 0 and 1 (first
    // and third) and special tenders 0 and 1 with types 2 and 1.
    m_ordinary.clear();
    m_special.clear();
    for (const TGatherProjInfo& entry : tenders)
        (entry.ProjType == 0 ? m_ordinary : m_special).append(entry);
    m_specialTypes = specialTypes.value_or(QStringList());
    runLists();
}

void TProjGather::runLists()
{
    m_tree = std::make_unique<TProjGatherTree>(ProjectCount(), SpecialCount());
    m_dealPays = std::make_unique<TProjGatherDealPayList>(ProjectCount(), SpecialCount());
    m_properties = std::make_unique<TProjGatherProperties>();
    // Both lists get their full size before the loops, since gatherTender writes through pointers
    // to their elements and growth would move them.
    m_ordinaryExtras.assign(size_t(m_ordinary.size()), {});
    m_specialExtras.assign(size_t(m_special.size()), std::nullopt);
    try {
        for (int i = 0; i < m_ordinary.size(); ++i)
            gatherTender(m_ordinary[i], { i, 0 }, &m_ordinaryExtras[size_t(i)]);
        for (int k = 0; k < m_special.size(); ++k) {
            const int type = m_special[k].ProjType;
            // Types count from 1, so with two special types a tender of type 3 has no cell to go
            // to and is passed over.
            if (type < 1 || type > SpecialCount())
                continue;
            gatherTender(m_special[k], { -1, type }, &m_specialExtras[size_t(k)].emplace());
        }
        {
            const StepClock::Step step(QStringLiteral("gather calculate"));
            m_tree->Calculate();
        }
        if (m_onGathered)
            m_onGathered(*this);
    } catch (...) {
        // Also reached when the callback throws, so no half-built model outlives the run.
        freeModel();
        throw;
    }
    const StepClock::Step step(QStringLiteral("gather free"));
    freeModel();
}

void TProjGather::freeModel()
{
    m_tender.reset();
    m_tree.reset();
    m_dealPays.reset();
    m_properties.reset();
    m_ordinaryExtras.clear();
    m_specialExtras.clear();
}

void TProjGather::gatherTender(TGatherProjInfo& entry, Target target, TGatherTenderExtras* extras)
{
    try {
        const StepClock::Step step(QStringLiteral("gather open"));
        OpenProject(entry);
    } catch (const EQmError& error) {
        // The open may fail after the tender was stored, for instance while the zone gather
        // fetches its periods, hence the close here too. An EQmError is rethrown with the tender's
        // name in its text; other exceptions pass unchanged.
        CloseProject();
        throw EProjGatherError(failureText(entry, error.userMessage()), error.detail());
    } catch (...) {
        CloseProject();
        throw;
    }
    // Needs the open tender. The entry is an element of the stored list, so the periods are there
    // for the callback to read.
    std::tie(entry.BeginPhaseIndex, entry.EndPhaseIndex) = ReadPeriods();
    try {
        {
            const StepClock::Step step(QStringLiteral("gather bills"));
            walkBills(target);
        }
        const StepClock::Step step(QStringLiteral("gather payments and extras"));
        gatherPayItems(target);
        // Properties have no cell per special type; they are summed over ordinary tenders only.
        if (target.project >= 0)
            gatherProperties();
        *extras = Tender().Extras();
    } catch (const EQmError& error) {
        CloseProject();
        throw EProjGatherError(failureText(entry, error.userMessage()), error.detail());
    } catch (...) {
        CloseProject();
        throw;
    }
    const StepClock::Step step(QStringLiteral("gather close"));
    CloseProject();
}

void TProjGather::OpenProject(const TGatherProjInfo& entry)
{
    m_tender = Opener(entry);
    PassWorkPoint("gather-tender-opened");
}

void TProjGather::CloseProject()
{
    m_tender.reset();
}

// ---- bills -------------------------------------------------------------------------

void TProjGather::walkBills(Target target)
{
    // What the visit returns for a row comes back as parent for its children. The walk is in
    // pre-order, so the gather node of a parent exists before its children look for theirs.
    Tender().WalkBills(
        [&](const TGatherBillsRow& row, void* parent) -> void* {
            auto* gatherParent = static_cast<TProjGatherTreeNode*>(parent);
            TProjGatherTreeNode* node = findGatherNode(row, gatherParent);
            // A new node takes the row's price on creation and an ordinary match has already
            // compared prices. A fixed node is found by ID alone, so its price has to be
            // reconciled.
            if (!node)
                node = createGatherNode(row, gatherParent);
            else if (row.ID < TProjGatherTree::kFirstOrdinaryID)
                carryFixedPrice(*node, row.Price);
            // The row's figures are read once and added to each cell.
            TProjCalc figures;
            addBillsValues(figures, row);
            // An item without figures (a template item a tender leaves
            // empty) takes no node of its own.
            TProjGatherTreeNode* own
                = !row.IsLeaf || hasFigures(figures) ? m_tree->OwnRowFor(*node, row.IsLeaf) : nullptr;
            if (own)
                carryFixedPrice(*own, row.Price);
            for (TProjGatherTreeNode* into : { node, own }) {
                if (!into)
                    continue;
                // Ordinary tenders count twice, in the sum and in their own column; special ones
                // stay out of the sum. Quantities 10 and 5 from two ordinary tenders and 3 from a
                // special one give Total 15, columns 10 and 5, and 3 in the special cell.
                if (target.project >= 0) {
                    into->Total.AddFigures(figures);
                    into->ProjectCalc(target.project).AddFigures(figures);
                } else {
                    into->SpecialCalc(target.special).AddFigures(figures);
                }
            }
            // Children hang below the shared node, not below the tender's own row.
            return node;
        },
        nullptr);
}

TProjGatherTreeNode* TProjGather::findGatherNode(const TGatherBillsRow& row, TProjGatherTreeNode* parent) const
{
    // Fixed items are matched by ID wherever they stand, regardless of parent and rule.
    if (row.ID < TProjGatherTree::kFirstOrdinaryID)
        return m_tree->FindFixedNode(row.ID);
    // Rows with a B_Code follow the bills rule, rows without one the other rule.
    const int rule = row.B_Code.isEmpty() ? m_xmjRule : m_billsRule;
    switch (rule) {
    case 0:
        // Without any code, rule 0 would merge unrelated items that merely share a price, so the
        // name decides instead.
        if (row.Code.isEmpty() && row.B_Code.isEmpty())
            return m_tree->FindByNamePrice(parent, row.Name, row.Price);
        return m_tree->FindByCodePrice(parent, row.Code, row.B_Code, row.Price);
    case 1:
        return m_tree->FindByNamePrice(parent, row.Name, row.Price);
    case 2:
        return m_tree->FindByCodeNamePrice(parent, row.Code, row.B_Code, row.Name, row.Price);
    default:
        // Any other rule matches nothing, and each such row gets a node of its own.
        return nullptr;
    }
}

void TProjGather::carryFixedPrice(TProjGatherTreeNode& node, double price)
{
    // The one price the priced items agree on; an unpriced item (a tender
    // without a provisional sum) leaves it.
    if (price == 0 || node.PricesDiffer)
        return;
    // The first nonzero price is kept. After 0, 100 and 100 the node holds 100; a later price off
    // by kPriceTolerance or more sets PricesDiffer, which this method never resets, and Price
    // stays at 100.
    if (node.Price == 0)
        node.Price = price;
    else if (std::fabs(node.Price - price) >= TProjGatherTree::kPriceTolerance)
        node.PricesDiffer = true;
}

TProjGatherTreeNode* TProjGather::createGatherNode(const TGatherBillsRow& row, TProjGatherTreeNode* parent)
{
    TProjGatherTreeNode* position = m_tree->FindInsertPosition(parent, row.Code, row.B_Code);
    const TProjGatherNodeFields fields { row.Code, row.B_Code, row.Name, row.Units, row.Price, row.XiangCode,
        row.MuCode, row.JieCode, row.XimuCode, row.IndexCode };
    // Only fixed items keep their ID. Ordinary IDs are local to a tender and could clash, so -1 is
    // passed for them.
    return m_tree->AddNode(parent, position, row.ID < TProjGatherTree::kFirstOrdinaryID ? row.ID : -1, fields);
}

void TProjGather::addBillsValues(TProjCalc& calc, const TGatherBillsRow& row)
{
    for (int k = 0; k < TCompileCalc::Count; ++k) {
        calc.Compile.Cells[size_t(k)].Quantity += row.Compile[size_t(k)].Quantity;
        calc.Compile.Cells[size_t(k)].TotalPrice += row.Compile[size_t(k)].TotalPrice;
    }
    // The accumulated figures come from the ledger row itself and are there even when no period is
    // connected.
    addMeasured(calc.Measure[TProjCalc::Add], row.Add);
    for (int d = 0; d < TProjCalc::DesignCount; ++d)
        calc.DesignQuantities[size_t(d)] += row.Design[size_t(d)];
    AddStageValues(calc, row);
}

void TProjGather::AddStageValues(TProjCalc& calc, const TGatherBillsRow& row)
{
    const IGatherPeriod* period = Tender().OpenPeriod();
    if (!period)
        return;
    // A bill without a stage record adds nothing, and its period cells stay as they are.
    if (const std::optional<TGatherStageValues> stage = period->StageValues(row.ID)) {
        addMeasured(calc.Measure[TProjCalc::Cur], stage->Cur);
        addMeasured(calc.Measure[TProjCalc::Pre], stage->Pre);
        addMeasured(calc.Measure[TProjCalc::End], stage->End);
    }
}

// ---- payment items and properties -----------------------------------------------

void TProjGather::gatherPayItems(Target target)
{
    for (const TGatherPayItem& item : Tender().PayItems()) {
        // Items of different tenders that FindOrAdd takes for the same one share a node, and their
        // amounts add up there.
        TProjGatherDealPayNode& node = m_dealPays->FindOrAdd(item);
        const auto addTo = [&](TDealPayCalcData& cell) {
            cell.Add += item.TotalPrice;
            AddPayPhaseValues(cell, item);
        };
        if (target.project >= 0) {
            addTo(node.Total);
            addTo(node.ProjectCalcs[size_t(target.project)]);
        } else {
            // Types start at 1 but this array at 0, so type 1 uses element 0. SpecialCalc in the
            // bills walk takes the type number itself.
            addTo(node.SpecialCalcs[size_t(target.special - 1)]);
        }
    }
}

std::pair<int, int> TProjGather::ReadPeriods() const
{
    return { 0, Tender().OpenPeriodIndex() };
}

void TProjGather::AddPayPhaseValues(TDealPayCalcData& cell, const TGatherPayItem& item)
{
    const IGatherPeriod* period = Tender().OpenPeriod();
    if (!period)
        return;
    if (const std::optional<TGatherPayValues> values = period->PayValues(item.ID)) {
        cell.Cur += values->Cur;
        cell.Pre += values->Pre;
        cell.End += values->End;
    }
}

void TProjGather::gatherProperties()
{
    for (const char* name : kGatheredProperties) {
        const QString property = QString::fromLatin1(name);
        // A missing property reads as 0 and leaves the sum unchanged.
        m_properties->AddAmount(property, Tender().ReadProperty(property));
    }
}

// ---- zone ----------------------------------------------------------------------------

void TZoneProjGather::Run(const QList<TGatherProjInfo>& tenders, int beginPhase, int endPhase)
{
    // The range must be stored before runLists, because opening each tender already uses it. All
    // tenders are treated as ordinary here, whatever their ProjType.
    m_beginPhase = beginPhase;
    m_endPhase = endPhase;
    m_ordinary = tenders;
    m_special.clear();
    m_specialTypes.clear();
    runLists();
}

void TZoneProjGather::OpenProject(const TGatherProjInfo& entry)
{
    // The base step comes first, since Tender() has nothing to return before it.
    TProjGather::OpenProject(entry);
    const int count = Tender().PhaseCount();
    // A tender with fewer periods is read up to its last one: end 5 with 3 periods reads period 3.
    // A begin below 1 gives nullptr, and nothing is subtracted later.
    m_beginPeriod = Tender().Period(std::min(m_beginPhase, count));
    m_endPeriod = Tender().Period(std::min(m_endPhase, count));
}

std::pair<int, int> TZoneProjGather::ReadPeriods() const
{
    // Zone is End of the end period less Pre of the begin period: what was
    // measured from the begin period (the first when none) to the end one.
    const int count = Tender().PhaseCount();
    // With 3 periods, a range of 0 to 5 is reported as 1 to 3. The return for end 0 also keeps the
    // clamp valid, whose upper bound must not fall below 1.
    const int end = std::max(0, std::min(m_endPhase, count));
    if (end == 0)
        return { 0, 0 };
    return { std::clamp(std::min(m_beginPhase, count), 1, end), end };
}

void TZoneProjGather::CloseProject()
{
    // The periods belong to the tender, so these pointers are dropped before it is freed.
    m_beginPeriod = nullptr;
    m_endPeriod = nullptr;
    TProjGather::CloseProject();
}

void TZoneProjGather::AddStageValues(TProjCalc& calc, const TGatherBillsRow& row)
{
    if (m_endPeriod) {
        if (const std::optional<TGatherStageValues> end = m_endPeriod->StageValues(row.ID)) {
            addMeasured(calc.Measure[TProjCalc::Cur], end->Cur);
            addMeasured(calc.Measure[TProjCalc::Pre], end->Pre);
            addMeasured(calc.Measure[TProjCalc::End], end->End);
            // Zone starts as everything up to the end period, and the part before the begin period
            // comes off below. With 10 measured in each period and a range of 2 to 4, that is 40 -
            // 10 = 30.
            addMeasured(calc.Measure[TProjCalc::Zone], end->End);
        }
    }
    if (m_beginPeriod) {
        if (const std::optional<TGatherStageValues> begin = m_beginPeriod->StageValues(row.ID))
            addMeasured(calc.Measure[TProjCalc::Zone], begin->Pre, -1);
    }
}

void TZoneProjGather::AddPayPhaseValues(TDealPayCalcData& cell, const TGatherPayItem& item)
{
    if (m_endPeriod) {
        if (const std::optional<TGatherPayValues> end = m_endPeriod->PayValues(item.ID)) {
            cell.Cur += end->Cur;
            cell.Pre += end->Pre;
            cell.End += end->End;
            // Payment amounts use the same difference as the bills; without a begin record the
            // whole End amount remains in Zone.
            cell.Zone += end->End;
        }
    }
    if (m_beginPeriod) {
        if (const std::optional<TGatherPayValues> begin = m_beginPeriod->PayValues(item.ID))
            cell.Zone -= begin->Pre;
    }
}
