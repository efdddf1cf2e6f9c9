/*
 * Shows the items an import could not place, through one handler shared by all lists or, when none
 * is set, through a plain warning.
 */
#include "gather/subcontract/TstgGclFailList.h"

#include "platform/UserInteraction.h"

#include <QStringList>

namespace
{

TstgGclFailList::HintHandler& hintHandler()
{
    static TstgGclFailList::HintHandler handler;
    return handler;
}

} // namespace

// Setting an empty handler brings the plain warning back.
void TstgGclFailList::SetHintHandler(HintHandler handler)
{
    hintHandler() = std::move(handler);
}

void TstgGclFailList::ShowHint() const
{
    if (hintHandler()) {
        hintHandler()(*this);
        return;
    }
    QStringList lines;
    for (const TstgGclSubGatherRow& row : m_items)
        lines << QStringLiteral("%1 %2 %3").arg(row.B_Code, row.Name, row.Units);
    ShowWarning(QStringLiteral("以下清单项未导入：\r\n") + lines.join(QStringLiteral("\r\n")));
}
