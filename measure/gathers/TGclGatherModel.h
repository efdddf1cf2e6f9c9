#pragma once

#include "measure/gathers/IGatherSources.h"
#include "project/util/RoundUtils.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TCalcDecimal;
class TMeasureBillsIDTree;
class TMeasureBillsIDTreeNode;
class TProjectData;
class TndIDTreeNode;

// The 32 quantities and amounts a leaf bill brings into its group: the
// ledger's (Org, Mis, Oth and their sum), the period's current values, those
// up to the previous period (Pre), up to this period (End) and the ledger's
// accumulated ones (Add), each of the contract (Deal), the change (Qc) and
// their gather.
// clang-format off
#define QM_GCL_AMOUNTS(X) \
    X(OrgQuantity) X(OrgTotalPrice) X(MisQuantity) X(MisTotalPrice) X(OthQuantity) X(OthTotalPrice) \
    X(Quantity) X(TotalPrice) \
    X(CurDealQuantity) X(CurDealTotalPrice) X(CurQcQuantity) X(CurQcTotalPrice) X(CurGatherQuantity) \
    X(CurGatherTotalPrice) \
    X(PreDealQuantity) X(PreDealTotalPrice) X(PreQcQuantity) X(PreQcTotalPrice) X(PreGatherQuantity) \
    X(PreGatherTotalPrice) \
    X(EndDealQuantity) X(EndDealTotalPrice) X(EndQcQuantity) X(EndQcTotalPrice) X(EndGatherQuantity) \
    X(EndGatherTotalPrice) \
    X(AddDealQuantity) X(AddDealTotalPrice) X(AddQcQuantity) X(AddQcTotalPrice) X(AddGatherQuantity) \
    X(AddGatherTotalPrice)
// clang-format on

struct TGclAmounts {
#define QM_GCL_AMOUNT_MEMBER(name) double name = 0;
    QM_GCL_AMOUNTS(QM_GCL_AMOUNT_MEMBER)
#undef QM_GCL_AMOUNT_MEMBER

    // Adds each value of other to the same value of this.
    void Add(const TGclAmounts& other);

    // Each amount's name (the column of the same name) and member.
    struct Member {
        const char* name;
        double TGclAmounts::*member;
    };
    static std::span<const Member> Members();
};

// A leaf work-breakdown item: the nearest item above a bill, with the
// location texts reports print beside the bill.
struct TLeafXmjNode {
    int ID = 0;
    // Its position in the run's list of leaf items.
    int Ordinal = 0;
    QString Code;
    QString Name;
    QString Units;
    // The name of the nearest chainage row (the item or above it).
    QString Peg;
    QString NameDanWei; // unit project: the level-1 row of its path
    QString NameFenBu; // division
    QString NameFenXiang; // sub-divisions, each followed by ";"
    QString NameUnit; // the item's own name
    QString Position;
    QString DrawingCode; // the nearest one, going up
};

// One leaf bill of a group.
struct TDetailGclNode : TGclAmounts {
    int ID = 0;
    int BillsID = 0;
    // The bill's position in the measurement tree's order.
    int TreeSerialNo = 0;
    double PM_PreTotalPrice = 0;
    double PM_TotalPrice = 0;
    // nullptr when the bill has no work-breakdown item above it.
    const TLeafXmjNode* LeafXmj = nullptr;
};

// One bill of the signed contract in a group.
struct TDetailDealNode {
    int ID = 0;
    int DealID = 0; // not filled
    double Quantity = 0;
    double TotalPrice = 0;
};

// One change-order bill in a group.
struct TDetailBGLNode {
    int ID = 0;
    int BGBillsID = 0; // the change-order bill
    int BGID = 0; // its change order
    QString Code;
    QString Name;
    QString ApprovalCode;
    QString DrawingCode;
    double Quantity = 0;
    double TotalPrice = 0;
};

// One gathered bill item: the bills of one code, name, unit and price.
struct TGclNode : TGclAmounts {
    int ID = 0;
    QString B_Code;
    QString IndexCode; // the sort key of B_Code
    QString Name;
    QString Units;
    double Price = 0; // as first met
    double DealQuantity = 0;
    double DealTotalPrice = 0;
    double BGLQuantity = 0;
    double BGLTotalPrice = 0;
    double Deal_BGLQuantity = 0;
    double Deal_BGLTotalPrice = 0;
    double Deal_BGLPercent = 0;

    std::vector<const TDetailGclNode*> DetailGcl;
    std::vector<const TDetailDealNode*> DetailDeal;
    std::vector<const TDetailBGLNode*> DetailBGL;
    // The leaf items of its bills, each once, in the order met.
    std::vector<const TLeafXmjNode*> LeafXmj;

    int GetDetailGclCount() const { return static_cast<int>(DetailGcl.size()); }
    const TDetailGclNode& GetDetailGcl(int index) const { return *DetailGcl.at(static_cast<size_t>(index)); }
    int GetDetailDealCount() const { return static_cast<int>(DetailDeal.size()); }
    const TDetailDealNode& GetDetailDeal(int index) const { return *DetailDeal.at(static_cast<size_t>(index)); }
    int GetDetailBGLCount() const { return static_cast<int>(DetailBGL.size()); }
    const TDetailBGLNode& GetDetailBGL(int index) const { return *DetailBGL.at(static_cast<size_t>(index)); }
};

// The totals of all groups.
struct TGatherNode {
    int ID = 0; // the number of groups + 1
    double OrgTotalPrice = 0;
    double MisTotalPrice = 0;
    double OthTotalPrice = 0;
    double TotalPrice = 0;
    double CurDealTotalPrice = 0;
    double CurQcTotalPrice = 0;
    double CurGatherTotalPrice = 0;
    double PreDealTotalPrice = 0;
    double PreQcTotalPrice = 0;
    double PreGatherTotalPrice = 0;
    double EndDealTotalPrice = 0;
    double EndQcTotalPrice = 0;
    double EndGatherTotalPrice = 0;
    double AddDealTotalPrice = 0;
    double AddQcTotalPrice = 0;
    double AddGatherTotalPrice = 0;
    // Of the groups whose rounded price is not 0.
    double DealTotalPrice = 0;
    double BGLTotalPrice = 0;
    double Deal_BGLTotalPrice = 0;
    double Deal_BGLPercent = 0;
};

// What a gather reads: the measurement tree (its nodes linked to the viewed
// stage's records), the tender's digits, and the signed-contract bills and
// change orders when the tender has modules for them.
struct TGatherSource {
    const TMeasureBillsIDTree* tree = nullptr;
    const TCalcDecimal* decimal = nullptr;
    const IGatherDealBills* dealBills = nullptr;
    const IGatherChangeOrders* changeOrders = nullptr;
};

// The gather's inputs in an open tender.
TGatherSource GatherSourceOf(TProjectData& tender);

// The bills gather (清单汇总) of a tender: every leaf bill of the measurement
// tree that the ledger counts among its bills (none under one of the
// template's items outside them, IsListedBill) joins the group of its bill
// code, name and unit (letter case and trailing blanks ignored) and its unit
// price (within 0.001 of the price the group was made with), groups in the
// order first met. The groups are summed
// and handed to OnGathered; optionally the signed-contract bills and the
// change-order bills join the same groups, and a priced leaf without a bill
// code stands in a group of its own. One run per Execute; nothing survives
// it but what OnGathered copied.
class TGclGatherModel
{
public:
    explicit TGclGatherModel(TProjectData& tender);
    explicit TGclGatherModel(const TGatherSource& source);
    ~TGclGatherModel();
    TGclGatherModel(const TGclGatherModel&) = delete;
    TGclGatherModel& operator=(const TGclGatherModel&) = delete;

    // Whether Execute adds the signed-contract bills and the change-order
    // bills (both off at creation).
    bool DealDetails = false;
    bool ChangeDetails = false;
    // Whether Execute also lists each priced or measured leaf without a bill
    // code (a lump sum typed without one) as a group of its own, sorted after
    // the coded bills, so that the groups add up to what the ledger and the
    // certificate count (off at creation).
    bool UncodedLeaves = false;

    using GatheredEvent = std::function<void(
        const std::vector<TGclNode*>& groups, const std::vector<TLeafXmjNode*>& leafItems, const TGatherNode& totals)>;
    // Called once per run with the result.
    GatheredEvent OnGathered;

    void Execute();

private:
    class GroupIndex;

    // Nodes made during a run, in blocks: their addresses stay put while
    // more are added, and a run allocates once per block, not per node.
    template <class T> class NodeStore
    {
    public:
        T& emplace()
        {
            if (m_used == kBlock || m_blocks.empty()) {
                m_blocks.push_back(std::make_unique<T[]>(kBlock));
                m_used = 0;
            }
            return m_blocks.back()[m_used++];
        }
        void clear()
        {
            m_blocks.clear();
            m_used = 0;
        }

    private:
        static constexpr size_t kBlock = 256;
        std::vector<std::unique_ptr<T[]>> m_blocks;
        size_t m_used = 0;
    };

    void reset();
    void gatherLeafBills();
    void gatherDealBills();
    void gatherChangeBills();
    // The tender's digits, which every rounding of the sums uses.
    RoundingDigits digits() const;
    void sumGroups();
    void sumTotals();

    TGclNode& groupOf(QStringView bCode, QStringView name, QStringView units, double price);
    // A new group, appended; found by groupOf only when filed in the index.
    TGclNode& newGroup(QStringView bCode, QStringView name, QStringView units, double price);
    void gatherUncodedLeaf(const TMeasureBillsIDTreeNode& node);
    const TLeafXmjNode* leafItemOf(const TndIDTreeNode* bill);
    const TDetailGclNode& addDetail(TGclNode& group, const TMeasureBillsIDTreeNode& node);
    const TLeafXmjNode* makeLeafItem(const TndIDTreeNode* item);
    void listLeafItemsOfGroups();

    TGatherSource m_source;
    // During a run.
    NodeStore<TGclNode> m_groupStore;
    std::vector<TGclNode*> m_groups;
    NodeStore<TLeafXmjNode> m_leafStore;
    std::vector<TLeafXmjNode*> m_leafItems;
    QHash<int, const TLeafXmjNode*> m_leafByID;
    // The leaf item of the bills under the parent met last.
    const TndIDTreeNode* m_lastBillParent = nullptr;
    const TLeafXmjNode* m_lastLeafItem = nullptr;
    NodeStore<TDetailGclNode> m_details;
    NodeStore<TDetailDealNode> m_dealDetails;
    NodeStore<TDetailBGLNode> m_changeDetails;
    std::unique_ptr<GroupIndex> m_groupIndex;
    std::unique_ptr<TGatherNode> m_totals;
    int m_groupCounter = 0;
    int m_detailCounter = 0;
    int m_dealCounter = 0;
    int m_changeCounter = 0;
};
