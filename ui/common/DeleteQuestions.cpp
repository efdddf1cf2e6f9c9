#include "ui/common/DeleteQuestions.h"

#include "platform/UserInteraction.h"

bool AskDeleteRows(const QString& kind, const QStringList& names, const QString& along)
{
    QString what;
    if (names.size() > 3) {
        what = QStringLiteral("所选的 %1 项%2").arg(names.size()).arg(kind);
    } else {
        QStringList quoted;
        for (const QString& name : names)
            quoted << QStringLiteral("“%1”").arg(name);
        what = kind + quoted.join(QStringLiteral("、"));
    }
    return ShowQuestion(QStringLiteral("将删除%1%2。\n请确认是否执行删除操作").arg(what, along));
}

bool TellDeleteRefused(const QStringList& refusals, int selectedRows)
{
    if (refusals.isEmpty())
        return false;
    QString text = refusals.first();
    if (selectedRows > 1)
        text += QStringLiteral("\n所选的 %1 项中有 %2 项不可删除，未删除任何一项。")
                    .arg(selectedRows)
                    .arg(refusals.size());
    ShowError(text);
    return true;
}
