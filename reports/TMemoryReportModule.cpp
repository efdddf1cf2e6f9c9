#include "reports/TMemoryReportModule.h"

#include <algorithm>

namespace
{

QString joinedOnce(const QStringList& texts)
{
    QStringList once;
    for (const QString& text : texts) {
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
    if (Periods.isEmpty())
        return {};
    const auto [low, high] = std::minmax_element(Periods.begin(), Periods.end());
    if (*low == *high)
        return QString::number(*low);
    return QStringLiteral("%1～%2").arg(*low).arg(*high);
}
