/*
 * Words the question before rows are deleted and the message when some must stay, both cut to the
 * same number of entries.
 */
#include "ui/common/DeleteQuestions.h"

#include "platform/UserInteraction.h"

namespace
{

// How many rows a question or a refusal names before it counts the rest.
constexpr int kNamedRows = 5;

} // namespace

QString NamedRows(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names.mid(0, kNamedRows))
        quoted << QStringLiteral("“%1”").arg(name);
    QString named = quoted.join(QStringLiteral("、"));
    // The count is the total, not the remainder: seven names give five quoted ones, then “等 7 项”.
    if (names.size() > kNamedRows)
        named += QStringLiteral("等 %1 项").arg(names.size());
    return named;
}

bool AskDeleteRows(const QString& kind, const QStringList& names, const QString& along)
{
    // Both values go in through one arg call, so a “%2” inside a row's name stays plain text.
    return ShowQuestion(QStringLiteral("将删除%1%2。\n请确认是否执行删除操作").arg(kind + NamedRows(names), along));
}

// True means the reasons were shown and the delete must stop.
bool TellDeleteRefused(const QStringList& refusals, int selectedRows)
{
    if (refusals.isEmpty())
        return false;
    QStringList lines = refusals.mid(0, kNamedRows);
    if (refusals.size() > kNamedRows)
        lines << QStringLiteral("……等 %1 项").arg(refusals.size());
    if (selectedRows > 1)
        lines << QStringLiteral("所选的 %1 项中有 %2 项不可删除，未删除任何一项。")
                     .arg(selectedRows)
                     .arg(refusals.size());
    ShowError(lines.join(QLatin1Char('\n')));
    return true;
}
