#include "gather/project/TProjGatherTree.h"

#include "project/util/UtilityLib.h"

#include <cmath>

namespace
{

constexpr int kFixedIdLimit = 100;
constexpr int kFirstNewId = 101;

bool samePrice(double a, double b)
{
    return std::fabs(a - b) < TProjGatherTree::kPriceTolerance;
}

QString codeKey(const QString& code)
{
    return ConvertDigitCode(code, 3, QLatin1Char('-'));
}

QString billCodeKey(const QString& bCode)
{
    return ConvertDigitCode(bCode, 4, QLatin1Char('-'));
}

const TCacheNode* containerOf(const TCacheTree& tree, const TCacheNode* parent)
{
    return parent ? parent : tree.Root();
}

template <class Match> TProjGatherTreeNode* findChild(const TCacheTree& tree, const TCacheNode* parent, Match match)
{
    for (TCacheNode* child : containerOf(tree, parent)->Children()) {
        auto* node = static_cast<TProjGatherTreeNode*>(child);
        if (match(*node))
            return node;
    }
    return nullptr;
}

TProjCalc& calcAt(std::vector<std::unique_ptr<TProjCalc>>& calcs, int index)
{
    if (index >= int(calcs.size()))
        calcs.resize(size_t(index) + 1);
    std::unique_ptr<TProjCalc>& calc = calcs[size_t(index)];
    if (!calc)
        calc = std::make_unique<TProjCalc>();
    return *calc;
}

const TProjCalc* findCalc(const std::vector<std::unique_ptr<TProjCalc>>& calcs, int index)
{
    return index >= 0 && index < int(calcs.size()) ? calcs[size_t(index)].get() : nullptr;
}

} // namespace

// ---- node ---------------------------------------------------------------------

TProjGatherTreeNode::TProjGatherTreeNode(TCacheTree* tree, int id)
    : TCacheNode(tree, id)
{
}

TProjGatherTreeNode::~TProjGatherTreeNode() = default;

TProjCalc& TProjGatherTreeNode::ProjectCalc(int index)
{
    return calcAt(m_projectCalcs, index);
}

const TProjCalc* TProjGatherTreeNode::FindProjectCalc(int index) const
{
    return findCalc(m_projectCalcs, index);
}

TProjCalc& TProjGatherTreeNode::SpecialCalc(int type)
{
    return calcAt(m_specialCalcs, type - 1);
}

const TProjCalc* TProjGatherTreeNode::FindSpecialCalc(int type) const
{
    return findCalc(m_specialCalcs, type - 1);
}

// ---- tree ---------------------------------------------------------------------

TProjGatherTree::TProjGatherTree(int projectCount, int specialCount)
    : m_projectCount(projectCount)
    , m_specialCount(specialCount)
    , m_fixedNodes(kFixedIdLimit, nullptr)
    , m_totalNode(std::make_unique<TProjGatherTreeNode>(this, -2))
{
    AdjustNewID(kFirstNewId);
}

TProjGatherTree::~TProjGatherTree()
{
    Clear();
}

std::unique_ptr<TCacheNode> TProjGatherTree::NewNode(int id)
{
    return std::make_unique<TProjGatherTreeNode>(this, id);
}

void TProjGatherTree::NodeFreeing(TCacheNode* node)
{
    if (node->ID() > 0 && node->ID() < kFixedIdLimit && m_fixedNodes[size_t(node->ID())] == node)
        m_fixedNodes[size_t(node->ID())] = nullptr;
}

void TProjGatherTree::Clearing()
{
    std::fill(m_fixedNodes.begin(), m_fixedNodes.end(), nullptr);
}

TProjGatherTreeNode* TProjGatherTree::FindFixedNode(int id) const
{
    return id > 0 && id < kFixedIdLimit ? m_fixedNodes[size_t(id)] : nullptr;
}

TProjGatherTreeNode* TProjGatherTree::FindByCodePrice(
    const TCacheNode* parent, const QString& code, const QString& bCode, double price) const
{
    return findChild(*this, parent, [&](const TProjGatherTreeNode& node) {
        return node.Code == code && node.B_Code == bCode && samePrice(node.Price, price);
    });
}

TProjGatherTreeNode* TProjGatherTree::FindByNamePrice(const TCacheNode* parent, const QString& name, double price) const
{
    return findChild(*this, parent,
        [&](const TProjGatherTreeNode& node) { return node.Name == name && samePrice(node.Price, price); });
}

TProjGatherTreeNode* TProjGatherTree::FindByCodeNamePrice(
    const TCacheNode* parent, const QString& code, const QString& bCode, const QString& name, double price) const
{
    return findChild(*this, parent, [&](const TProjGatherTreeNode& node) {
        return node.Code == code && node.B_Code == bCode && node.Name == name && samePrice(node.Price, price);
    });
}

TProjGatherTreeNode* TProjGatherTree::FindInsertPosition(
    const TCacheNode* parent, const QString& code, const QString& bCode) const
{
    if (code.isEmpty() && bCode.isEmpty())
        return nullptr;
    const QString key = codeKey(code);
    const QString bKey = billCodeKey(bCode);
    return findChild(*this, parent, [&](const TProjGatherTreeNode& node) {
        return node.m_codeKey.compare(key) > 0 || node.m_bCodeKey.compare(bKey) > 0;
    });
}

TProjGatherTreeNode* TProjGatherTree::AddNode(
    TCacheNode* parent, TProjGatherTreeNode* position, int id, const TProjGatherNodeFields& fields)
{
    const bool fixed = id > 0 && id < kFixedIdLimit && !m_fixedNodes[size_t(id)];
    auto* node = static_cast<TProjGatherTreeNode*>(Adopt(NewNode(fixed ? id : GetNewID())));
    if (fixed)
        m_fixedNodes[size_t(id)] = node;
    node->Code = fields.Code;
    node->B_Code = fields.B_Code;
    node->Name = fields.Name;
    node->Units = fields.Units;
    node->Price = fields.Price;
    node->XiangCode = fields.XiangCode;
    node->MuCode = fields.MuCode;
    node->JieCode = fields.JieCode;
    node->XimuCode = fields.XimuCode;
    node->IndexCode = fields.IndexCode;
    node->Chapter = ChapterOf(fields.B_Code);
    node->m_codeKey = codeKey(fields.Code);
    node->m_bCodeKey = billCodeKey(fields.B_Code);
    Place(node, parent, position);
    return node;
}

int TProjGatherTree::ChapterOf(const QString& bCode)
{
    int i = 0;
    while (i < bCode.size() && bCode[i] == QLatin1Char(' '))
        ++i;
    qint64 number = 0;
    int digits = 0;
    for (; i < bCode.size() && bCode[i] >= QLatin1Char('0') && bCode[i] <= QLatin1Char('9') && digits < 15; ++i) {
        number = number * 10 + (bCode[i].unicode() - '0');
        ++digits;
    }
    if (digits == 0 || number == 0)
        return -1;
    return int(number / 100);
}

// ---- calculation -----------------------------------------------------------------

void TProjGatherTree::Calculate()
{
    // From the root's first child: a top-level node that the code order put
    // before the first one created is numbered and summed like the others.
    int serial = 1;
    for (TCacheNode* top : Root()->Children())
        calculateNode(*static_cast<TProjGatherTreeNode*>(top), serial);
    fillTotalRow();
}

void TProjGatherTree::calculateNode(TProjGatherTreeNode& node, int& serial)
{
    node.SerialNo = serial++;
    node.Total.ClearTotalPriceRc();
    for (auto& calc : node.m_projectCalcs)
        if (calc)
            calc->ClearTotalPriceRc();
    if (!node.GetFirstChild()) {
        node.Total.SetTotalPriceRc(node.Price);
        for (auto& calc : node.m_projectCalcs)
            if (calc)
                calc->SetTotalPriceRc(node.Price);
        return;
    }
    for (TCacheNode* item : node.Children()) {
        auto& child = *static_cast<TProjGatherTreeNode*>(item);
        calculateNode(child, serial);
        node.Total.AddTotalPriceRc(child.Total);
        for (int i = 0; i < int(child.m_projectCalcs.size()); ++i)
            if (const TProjCalc* calc = child.m_projectCalcs[size_t(i)].get())
                node.ProjectCalc(i).AddTotalPriceRc(*calc);
    }
}

void TProjGatherTree::fillTotalRow()
{
    TProjGatherTreeNode& total = *m_totalNode;
    total.Total.ClearTotalPrices();
    for (int i = 0; i < m_projectCount; ++i)
        total.ProjectCalc(i).ClearTotalPrices();
    const auto apply = [&](int id, bool subtract) {
        const TProjGatherTreeNode* node = FindFixedNode(id);
        if (!node)
            return;
        const auto combine = [subtract](TProjCalc& into, const TProjCalc& from) {
            subtract ? into.SubtractTotalPrices(from) : into.AddTotalPrices(from);
        };
        combine(total.Total, node->Total);
        for (int i = 0; i < m_projectCount; ++i)
            if (const TProjCalc* calc = node->FindProjectCalc(i))
                combine(total.ProjectCalc(i), *calc);
    };
    for (int id : { 1, 2, 3, 7, 15 })
        apply(id, false);
    apply(16, true);
    for (int id : { 34, 9 })
        apply(id, false);
}
