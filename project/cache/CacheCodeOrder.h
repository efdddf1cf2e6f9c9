#pragma once

// The code order of the cache trees: sort keys of segmented codes compared
// byte by byte as the system's code page orders them, and the look-ups among
// the children of a node that the report trees share.

#include "project/cache/TCacheTree.h"

#include <QString>
#include <QStringView>

// Below, equal to or above 0 as a orders before, with or after b in the
// code page's byte order (texts of plain ASCII compare as they are).
int CompareCodeOrder(QStringView a, QStringView b);

// The code with every segment of plain ASCII digits shorter than width
// left-padded with zeros, so that text order is code order ("1-10" with 3:
// "001-010"); ConvertDigitCode's key, made without a list of segments.
QString PaddedCode(QStringView code, int width, QChar separator);

// The sort keys FindNextSibling compares: numeric segments of the code
// padded to 3 digits, of the bill code to 4.
QString CodeSortKey(const QString& code);
QString BillCodeSortKey(const QString& bCode);

// Look-ups among the children of parent (the tree's root when nullptr) of
// trees whose nodes carry Code, B_Code and Name.
namespace CacheChildren
{

inline const TCacheNode* containerOf(const TCacheTree& tree, const TCacheNode* parent)
{
    return parent ? parent : tree.Root();
}

// The child before which a row of these codes goes to keep the children in
// code order: nullptr when both codes are empty or no child sorts after it.
template <class Node>
Node* FindNextSibling(const TCacheTree& tree, const TCacheNode* parent, const QString& code, const QString& bCode)
{
    if (code.isEmpty() && bCode.isEmpty())
        return nullptr;
    const QString codeKey = CodeSortKey(code);
    const QString bCodeKey = BillCodeSortKey(bCode);
    for (TCacheNode* child : containerOf(tree, parent)->Children()) {
        auto* node = static_cast<Node*>(child);
        if (!codeKey.isEmpty() && CompareCodeOrder(codeKey, CodeSortKey(node->Code)) < 0)
            return node;
        if (CompareCodeOrder(bCodeKey, BillCodeSortKey(node->B_Code)) < 0)
            return node;
    }
    return nullptr;
}

// The first child with exactly these codes.
template <class Node>
Node* FindChildByCode(const TCacheTree& tree, const TCacheNode* parent, const QString& code, const QString& bCode)
{
    for (TCacheNode* child : containerOf(tree, parent)->Children()) {
        auto* node = static_cast<Node*>(child);
        if (node->Code == code && node->B_Code == bCode)
            return node;
    }
    return nullptr;
}

// The first child of that name, letter case ignored.
template <class Node> Node* FindChildByName(const TCacheTree& tree, const TCacheNode* parent, const QString& name)
{
    for (TCacheNode* child : containerOf(tree, parent)->Children()) {
        auto* node = static_cast<Node*>(child);
        if (node->Name.compare(name, Qt::CaseInsensitive) == 0)
            return node;
    }
    return nullptr;
}

// The first child with these codes and name, letter case ignored.
template <class Node>
Node* FindChildByCodeName(
    const TCacheTree& tree, const TCacheNode* parent, const QString& code, const QString& name, const QString& bCode)
{
    for (TCacheNode* child : containerOf(tree, parent)->Children()) {
        auto* node = static_cast<Node*>(child);
        if (node->Code.compare(code, Qt::CaseInsensitive) == 0 && node->Name.compare(name, Qt::CaseInsensitive) == 0
            && node->B_Code.compare(bCode, Qt::CaseInsensitive) == 0)
            return node;
    }
    return nullptr;
}

} // namespace CacheChildren
