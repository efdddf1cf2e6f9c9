#pragma once

#include "project/cache/TCacheTree.h"

#include <QString>

// A work-breakdown row of a design-stage gather over several tenders.
class TSpecPhaseCacheNode : public TCacheNode
{
public:
    using TCacheNode::TCacheNode;

    QString Code;
    QString B_Code;
    QString Name;
    QString Units;
    double DgnQuantity1 = 0;
    double DgnQuantity2 = 0;
    double TotalPrice = 0;
    double EndDealTotalPrice = 0;
    double EndQcTotalPrice = 0;
    double DealDgnQuantity1 = 0;
    double DealDgnQuantity2 = 0;
    double CDgnQuantity1 = 0;
    double CDgnQuantity2 = 0;
    // Three groups the report module fills from the design-stage tenders.
    double CbDgnQuantity1 = 0;
    double CbDgnQuantity2 = 0;
    double CbTotalPrice = 0;
    double SscDgnQuantity1 = 0;
    double SscDgnQuantity2 = 0;
    double SscTotalPrice = 0;
    double ShtDgnQuantity1 = 0;
    double ShtDgnQuantity2 = 0;
    double ShtTotalPrice = 0;
};

// The merged tree of that gather; its look-ups are those of the report tree.
class TSpecPhaseCacheTree : public TCacheTree
{
public:
    ~TSpecPhaseCacheTree() override;

    // A new row with the next ID: before nextSibling when given, else last
    // under parent (the top level when nullptr).
    TSpecPhaseCacheNode* AddNode(TCacheNode* parent, TCacheNode* nextSibling);

    TSpecPhaseCacheNode* FindNextSibling(TCacheNode* parent, const QString& code, const QString& bCode) const;
    TSpecPhaseCacheNode* FindChildByCode(TCacheNode* parent, const QString& code, const QString& bCode) const;
    TSpecPhaseCacheNode* FindChildByName(TCacheNode* parent, const QString& name) const;
    TSpecPhaseCacheNode* FindChildByCodeName(
        TCacheNode* parent, const QString& code, const QString& name, const QString& bCode) const;

protected:
    std::unique_ptr<TCacheNode> NewNode(int id) override;
};
