#pragma once

#include "gather/project/IProjGatherTender.h"
#include "gather/project/TGatherProjInfo.h"
#include "platform/QmError.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TProjGatherDealPayList;
class TProjGatherProperties;
class TProjGatherTree;
class TProjGatherTreeNode;
struct TDealPayCalcData;

// A tender that could not be gathered; the message names it.
QM_DECLARE_ERROR(EProjGatherError, EQmError);

// The project gather: the measurement bills trees, payment items and three
// properties of several tenders merged into one gather tree with a cell per
// tender, handed to OnGathered and freed again. Ordinary tenders count in
// the sum; a special tender fills only the cell of its special type.
class TProjGather
{
public:
    using GatheredEvent = std::function<void(TProjGather& run)>;
    // Opens a tender for the gather; the answer is freed at the end of its
    // turn (a tender open in the program is only read, never freed).
    using TenderOpener = std::function<std::unique_ptr<IProjGatherTender>(const TGatherProjInfo& entry)>;

    // xmjRule and billsRule: the matching rules of work-breakdown items (no
    // bill code) and of bills: 0 by codes and price (by name and price when
    // both codes are empty), 1 by name and price, 2 by codes, name and
    // price; any other matches nothing.
    TProjGather(int xmjRule, int billsRule, GatheredEvent onGathered);
    virtual ~TProjGather();
    TProjGather(const TProjGather&) = delete;
    TProjGather& operator=(const TProjGather&) = delete;

    // Gathers the tenders (special types: the report's list, or none) and
    // calls OnGathered. A tender that fails stops the run with
    // EProjGatherError naming it; the model is freed either way.
    void Run(const QList<TGatherProjInfo>& tenders, const std::optional<QStringList>& specialTypes);

    // The tenders are opened through this; by default TProjGatherTender.
    TenderOpener Opener;

    // ---- what OnGathered reads
    TProjGatherTree& Tree() const { return *m_tree; }
    TProjGatherDealPayList& DealPays() const { return *m_dealPays; }
    TProjGatherProperties& Properties() const { return *m_properties; }
    int ProjectCount() const { return int(m_ordinary.size()); }
    int SpecialCount() const { return int(m_specialTypes.size()); }
    const QStringList& SpecialTypes() const { return m_specialTypes; }
    const QList<TGatherProjInfo>& OrdinaryList() const { return m_ordinary; }
    const QList<TGatherProjInfo>& SpecialList() const { return m_special; }
    // The change orders and properties of the ordinary tender i, and of the
    // k-th tender of the special list (nullptr when it was left out).
    const TGatherTenderExtras* OrdinaryExtras(int i) const;
    const TGatherTenderExtras* SpecialExtras(int k) const;
    // The zone's period range as asked; 0 for the plain gather.
    virtual int BeginPhase() const { return 0; }
    virtual int EndPhase() const { return 0; }

protected:
    virtual void OpenProject(const TGatherProjInfo& entry);
    virtual void CloseProject();
    virtual void AddStageValues(TProjCalc& calc, const TGatherBillsRow& row);
    virtual void AddPayPhaseValues(TDealPayCalcData& cell, const TGatherPayItem& item);
    // The periods read of the tender open for the gather (begin, end).
    virtual std::pair<int, int> ReadPeriods() const;

    // Steps 2 to 6 of a run over the ordinary and special lists set.
    void runLists();
    IProjGatherTender& Tender() const { return *m_tender; }

    QList<TGatherProjInfo> m_ordinary;
    QList<TGatherProjInfo> m_special;
    QStringList m_specialTypes;

private:
    // The target of one tender's figures: its ordinary index, or its type.
    struct Target {
        int project = -1;
        int special = 0;
    };
    void gatherTender(TGatherProjInfo& entry, Target target, TGatherTenderExtras* extras);
    void walkBills(Target target);
    TProjGatherTreeNode* findGatherNode(const TGatherBillsRow& row, TProjGatherTreeNode* parent) const;
    TProjGatherTreeNode* createGatherNode(const TGatherBillsRow& row, TProjGatherTreeNode* parent);
    static void carryFixedPrice(TProjGatherTreeNode& node, double price);
    void addBillsValues(TProjCalc& calc, const TGatherBillsRow& row);
    void gatherPayItems(Target target);
    void gatherProperties();
    void freeModel();

    int m_xmjRule;
    int m_billsRule;
    GatheredEvent m_onGathered;
    std::unique_ptr<TProjGatherTree> m_tree;
    std::unique_ptr<TProjGatherDealPayList> m_dealPays;
    std::unique_ptr<TProjGatherProperties> m_properties;
    std::vector<TGatherTenderExtras> m_ordinaryExtras;
    std::vector<std::optional<TGatherTenderExtras>> m_specialExtras;
    std::unique_ptr<IProjGatherTender> m_tender;
};

// The gather of a range of periods (区间汇总): Cur, Pre and End of the end
// period and, in Zone, what was measured from the begin period to the end
// period. Every tender is ordinary; there are no special types.
class TZoneProjGather : public TProjGather
{
public:
    using TProjGather::TProjGather;

    void Run(const QList<TGatherProjInfo>& tenders, int beginPhase, int endPhase);
    int BeginPhase() const override { return m_beginPhase; }
    int EndPhase() const override { return m_endPhase; }

protected:
    void OpenProject(const TGatherProjInfo& entry) override;
    void CloseProject() override;
    void AddStageValues(TProjCalc& calc, const TGatherBillsRow& row) override;
    void AddPayPhaseValues(TDealPayCalcData& cell, const TGatherPayItem& item) override;
    std::pair<int, int> ReadPeriods() const override;

private:
    int m_beginPhase = 0;
    int m_endPhase = 0;
    const IGatherPeriod* m_beginPeriod = nullptr;
    const IGatherPeriod* m_endPeriod = nullptr;
};
