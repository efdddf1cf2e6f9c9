#pragma once

#include "project/util/TPegFilter.h"

#include <QString>
#include <QVarLengthArray>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class TMeasureBillsIDTreeNode;
class TndIDTreeNode;

// One measured bill of a certificate group.
class TmgZJJLDetail
{
public:
    explicit TmgZJJLDetail(TMeasureBillsIDTreeNode* billsNode = nullptr)
        : m_billsNode(billsNode)
    {
    }
    // The bill's node of the measurement tree (not owned).
    TMeasureBillsIDTreeNode* BillsNode() const { return m_billsNode; }

private:
    TMeasureBillsIDTreeNode* m_billsNode;
};

// What a group shows of its work-breakdown node: the drawing number and the
// stations, found by walking up from the node.
struct TmgZJJLNodeInfo {
    QString drawingCode;
    QString beginPegs;
    QString endPegs;
};

// The measured bills under one work-breakdown node that share code, name,
// unit and price: one line of a gathered certificate, with the change-order
// codes its bills draw on.
class TmgZJJL
{
public:
    // The group of a first bill; code, name, unit and price are the bill's,
    // the drawing number and stations the node's.
    TmgZJJL(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode, const TmgZJJLNodeInfo& info);
    // The same with the bill's code, name, unit and price read already.
    TmgZJJL(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode, QString bCode, QString name, QString units,
        double price, const TmgZJJLNodeInfo& info);
    ~TmgZJJL();
    TmgZJJL(const TmgZJJL&) = delete;
    TmgZJJL& operator=(const TmgZJJL&) = delete;

    const QString& B_Code() const { return m_bCode; }
    const QString& Name() const { return m_name; }
    const QString& Units() const { return m_units; }
    double Price() const { return m_price; }
    TndIDTreeNode* XmjNode() const { return m_xmjNode; }
    const QString& BeginPegs() const { return m_beginPegs; }
    const QString& BGLCodes() const { return m_bglCodes; }
    const QString& EndPegs() const { return m_endPegs; }
    const QString& DrawingCode() const { return m_drawingCode; }

    // The detail of the bill; a bill added again keeps its one detail. A new
    // detail merges the Qc change-order codes of the bill's stage record into
    // BGLCodes. The detail stays where it is until the next AddDetail.
    const TmgZJJLDetail* AddDetail(TMeasureBillsIDTreeNode* billsNode);
    int GetDetailCount() const { return static_cast<int>(m_details.size()); }
    const TmgZJJLDetail* GetDetail(int index) const;

    // The drawing number of the node, or of its nearest ancestor that has one.
    static QString FindDrawingCode(const TndIDTreeNode* xmjNode);

private:
    QString m_bCode;
    QString m_name;
    QString m_units;
    double m_price = 0;
    TndIDTreeNode* m_xmjNode;
    // Most groups hold one bill: it needs no allocation of its own.
    QVarLengthArray<TmgZJJLDetail, 1> m_details;
    // Built once a group grows beyond a few details.
    std::unique_ptr<std::unordered_set<const TMeasureBillsIDTreeNode*>> m_detailNodes;
    QString m_beginPegs;
    QString m_bglCodes;
    QString m_endPegs;
    QString m_drawingCode;
};

// The groups of a gathered rebuild of the certificates, in the order they
// were made: bills with the same code, name and unit (letter case counting),
// exactly the same price and the same work-breakdown node make one group.
class TmgZJJLManager
{
public:
    TmgZJJLManager();
    ~TmgZJJLManager();
    TmgZJJLManager(const TmgZJJLManager&) = delete;
    TmgZJJLManager& operator=(const TmgZJJLManager&) = delete;

    // Adds the bill to its group under the node, made at the end when new.
    void AddBillsNode(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode);
    int GetCount() const { return static_cast<int>(m_groups.size()); }
    TmgZJJL* GetItem(int index);
    const TmgZJJL* GetItem(int index) const;

    // The group of that key; nullptr when none was made.
    TmgZJJL* FindGroup(const QString& bCode, const QString& name, const QString& units, double price,
        const TndIDTreeNode* xmjNode) const;
    TmgZJJL* NewGroup(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode);

private:
    struct Key {
        QString bCode;
        QString name;
        QString units;
        quint64 priceBits = 0;
        const TndIDTreeNode* node = nullptr;
        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    static Key keyOf(
        const QString& bCode, const QString& name, const QString& units, double price, const TndIDTreeNode* xmjNode);
    // What the manager keeps per node of the tree, by the node's position in
    // it: each node's name is read once however many groups lie below it.
    struct NodeMemo {
        bool drawingKnown = false;
        QString drawing; // of the node or its nearest ancestor that has one
        bool pegKnown = false;
        const TndIDTreeNode* pegNode = nullptr; // nearest at or above named by a chainage text
        int info = -1; // index into m_nodeInfo
        int stations = -1; // index into m_stations, for a chainage-named node
    };
    NodeMemo& memoOf(const TndIDTreeNode* node);
    TmgZJJL* makeGroup(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode, const Key& key);
    QString drawingCodeOf(const TndIDTreeNode* node);
    // The drawing number and stations of a node, worked out once per node.
    const TmgZJJLNodeInfo& nodeInfo(const TndIDTreeNode* xmjNode);
    const TndIDTreeNode* nearestPegNode(const TndIDTreeNode* node);

    TPegStrFilter m_pegFilter;
    // A deque keeps every group where it is as more are made.
    std::deque<TmgZJJL> m_groups;
    std::unordered_map<Key, TmgZJJL*, KeyHash> m_byKey;
    std::vector<NodeMemo> m_memo;
    std::vector<TmgZJJLNodeInfo> m_nodeInfo;
    std::vector<std::pair<QString, QString>> m_stations;
    std::vector<const TndIDTreeNode*> m_walked; // kept between walks up the tree
};
