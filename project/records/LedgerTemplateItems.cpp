#include "project/records/LedgerTemplateItems.h"

#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "project/records/TBillsRecord.h"

#include <QRegularExpression>
#include <algorithm>
#include <iterator>

int ChapterOfItemName(const QString& name)
{
    static const QRegularExpression heading(QStringLiteral("^\\s*第\\s*(\\d+)\\s*章"));
    const QRegularExpressionMatch match = heading.match(name);
    // "第100章至700章清单合计" names a range of chapters, not one.
    if (!match.hasMatch() || name.count(QStringLiteral("章")) > 1)
        return 0;
    bool isNumber = false;
    const int number = match.captured(1).toInt(&isNumber);
    return isNumber && number >= 100 && number <= 999 ? number / 100 : 0;
}

namespace
{

bool isTopItemOfTemplate(int id)
{
    return HoldsBillItems(id)
        || std::find(std::begin(kLedgerItemsOutsideBills), std::end(kLedgerItemsOutsideBills), id)
        != std::end(kLedgerItemsOutsideBills);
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
    const TndIDTreeNode* top = &node;
    while (top->Parent())
        top = top->Parent();
    if (!isTopItemOfTemplate(top->ID()))
        return 0;
    const auto* bills = dynamic_cast<const TBillsRecord*>(top->GetRecord());
    const TndValue* name = bills ? bills->Name() : nullptr;
    return LedgerTemplateItemOf(top->ID(), name && !name->IsNull() ? name->AsString() : QString());
}
