/*
 * Builds the heading texts from the lists a multi-tender request gathered. Periods and Rounds are
 * read by the same index, and entries with period 0 are left out of both texts.
 */
#include "reports/TMemoryReportModule.h"

#include <algorithm>

namespace
{

QString joinedOnce(const QStringList& texts)
{
    QStringList once;
    for (const QString& text : texts) {
        // Texts are compared after trimming and keep their first position: "A ", "B", "A" give
        // "A、B".
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && !once.contains(trimmed))
            once << trimmed;
    }
    return once.join(QStringLiteral("、"));
}

} // namespace

QString TGatheredTenders::NamesText() const
{
    return Names.join(QStringLiteral("、"));
}

QString TGatheredTenders::ContractorsText() const
{
    return joinedOnce(Contractors);
}

QString TGatheredTenders::SupervisorsText() const
{
    return joinedOnce(Supervisors);
}

QString TGatheredTenders::PeriodsText() const
{
    QList<int> periods;
    for (int period : Periods)
        if (period > 0) // a tender not yet measured has no period to name
            periods << period;
    if (periods.isEmpty())
        return {};
    // Periods 0, 5, 2 give "2～5", while 0, 3, 3 give "3".
    const auto [low, high] = std::minmax_element(periods.begin(), periods.end());
    if (*low == *high)
        return QString::number(*low);
    return QStringLiteral("%1～%2").arg(*low).arg(*high);
}

QString TGatheredTenders::RoundsText() const
{
    QString round;
    for (int i = 0; i < Periods.size(); ++i) {
        if (Periods[i] <= 0)
            continue;
        // value() yields an empty text past the end, so a missing round empties the result just as
        // a differing one does.
        const QString read = Rounds.value(i);
        if (read.isEmpty() || (!round.isEmpty() && read != round))
            return {};
        round = read;
    }
    return round;
}
