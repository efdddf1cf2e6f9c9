/*
 * Decides which item of the ledger template a row's figures belong to. A node is followed up to
 * its top-level ancestor, whose ID must be one of the template's top-level IDs and whose name must
 * not head a chapter. The walk class keeps the last top and its answer, so neighbouring rows under
 * one top share a single reading of the record.
 */
#include "project/records/LedgerTemplateItems.h"

#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "project/records/TBillsRecord.h"

#include <algorithm>
#include <iterator>

int ChapterOfItemName(const QString& name)
{
    // Read by hand, not by a regular expression: the bills lists ask it for
    // every leaf they walk. A heading is "第", a number, "章" (spaces around
    // any of them), and "第100章至700章清单合计" names a range, not one.
    qsizetype at = 0;
    const auto skipSpaces = [&name, &at] {
        while (at < name.size() && name[at].isSpace())
            ++at;
    };
    skipSpaces();
    if (at >= name.size() || name[at] != u'第')
        return 0;
    ++at;
    skipSpaces();
    const qsizetype digits = at;
    while (at < name.size() && name[at].isDigit())
        ++at;
    if (at == digits)
        return 0;
    const QStringView number = QStringView(name).mid(digits, at - digits);
    skipSpaces();
    if (at >= name.size() || name[at] != u'章' || name.count(u'章') > 1)
        return 0;
    bool isNumber = false;
    const int value = number.toInt(&isNumber);
    // “第300章 路面” gives 300 and so 3; 99 and 1000 are out of range and give 0, as does a number too
    // long for an int.
    return isNumber && value >= 100 && value <= 999 ? value / 100 : 0;
}

namespace
{

bool isTopItemOfTemplate(int id)
{
    return HoldsBillItems(id)
        || std::find(std::begin(kLedgerItemsOutsideBills), std::end(kLedgerItemsOutsideBills), id)
        != std::end(kLedgerItemsOutsideBills);
}

const TndIDTreeNode& topOf(const TndIDTreeNode& node)
{
    const TndIDTreeNode* top = &node;
    while (top->Parent())
        top = top->Parent();
    return *top;
}

int templateItemOfTop(const TndIDTreeNode& top)
{
    if (!isTopItemOfTemplate(top.ID()))
        return 0;
    // A top without a bills record or a name is taken as unnamed, so its ID alone decides.
    const auto* bills = dynamic_cast<const TBillsRecord*>(top.GetRecord());
    const TndValue* name = bills ? bills->Name() : nullptr;
    return LedgerTemplateItemOf(top.ID(), name && !name->IsNull() ? name->AsString() : QString());
}

} // namespace

int LedgerTemplateItemOf(int topID, const QString& topName)
{
    if (!isTopItemOfTemplate(topID))
        return 0;
    return ChapterOfItemName(topName) != 0 ? 0 : topID;
}

int LedgerTemplateItemOf(const TndIDTreeNode& node)
{
    return templateItemOfTop(topOf(node));
}

int TLedgerTemplateItemWalk::Of(const TndIDTreeNode& node)
{
    const TndIDTreeNode& top = topOf(node);
    // The top is recognised by its address, so a rename of it during the walk would go unnoticed.
    if (&top != m_top) {
        m_top = &top;
        m_item = templateItemOfTop(top);
    }
    return m_item;
}
