#pragma once

#include "gather/partition/TtpGatherTree.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A gather item whose name holds a chainage (a station or a range of two),
// with the bills that lie below it.
class TtpPegNode
{
public:
    TtpPegNode(TtpGatherTreeNode* node, QString beginPeg, double beginValue, QString endPeg, double endValue);

    TtpGatherTreeNode* Node() const { return m_node; }
    const QList<TtpGatherTreeNode*>& Bills() const { return m_bills; }
    const QString& BeginPeg() const { return m_beginPeg; }
    double BeginValue() const { return m_beginValue; }
    const QString& EndPeg() const { return m_endPeg; }
    double EndValue() const { return m_endValue; }
    // The item's own amount: its gathered amount less that of the chainage
    // items nested in it (their bills are theirs), so that no bill counts
    // twice; the gathered amount until the list is finished.
    double TotalPrice() const { return m_finished ? m_ownTotal : m_node->TotalPrice; }

    // Lists every leaf below the item that has a bill code, in tree order,
    // and marks it as lying in a chainage; the leaves of nested chainage
    // items (isPeg) are theirs and left out.
    void CollectBills(const std::function<bool(const TtpGatherTreeNode*)>& isPeg);

private:
    TtpGatherTreeNode* m_node;
    QList<TtpGatherTreeNode*> m_bills;
    QString m_beginPeg;
    double m_beginValue;
    QString m_endPeg;
    double m_endValue;
    double m_ownTotal = 0;
    bool m_finished = false;
};

// The chainage items of a gather, sorted along the road.
class TtpPegList
{
public:
    // Lists the item when its name holds a chainage; an item already listed
    // (several bills merged into it) stays listed once. nullptr when the name
    // holds none.
    TtpPegNode* AddPeg(TtpGatherTreeNode* node);
    void Clear();

    // Collects the bills of every item, marks the parents whose children all
    // lie in chainages and sorts the list along the road.
    void Finish(const TtpGatherTree& tree);

    int GetCount() const { return static_cast<int>(m_pegs.size()); }
    TtpPegNode* GetItem(int index) const { return m_pegs[static_cast<size_t>(index)].get(); }
    // 0 while the list is empty.
    double MinPeg() const { return m_minPeg; }
    double MaxPeg() const { return m_maxPeg; }
    // The amount of every listed item.
    double Total() const;
    // The amount of the items lying fully within from .. to; in about
    // log(count) steps plus the items that cross to. With toOpen the range
    // ends before to, where the next range of a partition begins: an item
    // beginning at to (a single station there) is the next range's.
    double SumInside(double from, double to, bool toOpen = false) const;

    // The items lying fully within begin .. end (inside), and the others
    // that cross begin or end, in list order, with their amounts; endOpen
    // as toOpen of SumInside.
    struct RangeItems {
        QList<TtpPegNode*> inside;
        double insideTotal = 0;
        QList<TtpPegNode*> cross;
        double crossTotal = 0;
    };
    void Classify(double begin, double end, RangeItems& items, bool endOpen = false) const;

    // SumInside for one from and an end moving along the road: each call
    // with a to not below the last one takes a step or two.
    class InsideSum
    {
    public:
        InsideSum(const TtpPegList& pegs, double from);
        double Upto(double to, bool toOpen = false);

    private:
        const TtpPegList& m_pegs;
        double m_from;
        double m_lastTo;
        size_t m_lo; // the first item beginning at or after from
        size_t m_hi = 0; // the first item beginning after to
        size_t m_crossFrom = 0; // the first item that could end after to
    };

private:
    void sortAlongRoad();
    // The sums along the road that SumInside reads, made when first needed.
    void buildSums() const;

    std::vector<std::unique_ptr<TtpPegNode>> m_pegs;
    QHash<const TtpGatherTreeNode*, TtpPegNode*> m_byNode;
    // Begin and end chainages and amounts sorted by begin, the running
    // amounts before each item (one more than the items) and the longest.
    mutable std::vector<TtpPegNode*> m_pointers;
    mutable std::vector<double> m_begins;
    mutable std::vector<double> m_ends;
    mutable std::vector<double> m_totals;
    mutable std::vector<double> m_runningTotals;
    mutable double m_longest = 0;
    mutable bool m_sumsValid = false;
    bool m_sorted = false; // along the road, since the last item was added
    double m_minPeg = 0;
    double m_maxPeg = 0;
};
