/*
 * Keeps the list of sent reports in memory, filled either entry by entry or from the service's
 * reply, where each returned string is parsed as one JSON object and goes through the same Add.
 * Lookups scan the list in order.
 */
#include "exchange/cloud/TSignReports.h"

#include "exchange/cloud/TBrvJson.h"
#include "exchange/cloud/TPHPWeb.h"
#include "platform/UserInteraction.h"

void TSignReports::Add(int phase, const QString& name, int ownerUid)
{
    // Each report has its own allocation, so a pointer from Find stays valid when later additions
    // grow the vector, but not after a clear or reload.
    m_reports.push_back(std::make_unique<TSignReport>(TSignReport { phase, name, ownerUid }));
}

const TSignReport* TSignReports::Find(int phase, const QString& name) const
{
    for (const auto& report : m_reports) {
        if (report->Phase == phase && report->Name == name)
            return report.get();
    }
    return nullptr;
}

bool TSignReports::LoadFromWeb(TPHPWeb& web, const QString& url, int tenderWebId, int phase)
{
    QStringList objects;
    const int result = web.PostGetInfoStrings(
        url, { QStringLiteral("tender=%1").arg(tenderWebId), QStringLiteral("phaseno=%1").arg(phase) }, objects);
    if (result == -1) {
        ShowWarning(QStringLiteral("网络错误：无法连接到云端"));
        return false;
    }
    if (result == 0) {
        ShowWarning(QStringLiteral("网络错误：") + objects.value(0));
        return false;
    }
    if (result != 1)
        return false;
    // Cleared only once the service has answered with 1, so a failed request keeps the old
    // entries.
    m_reports.clear();
    for (const QString& object : objects) {
        TBrvJson json;
        json.SetText(object);
        bool phaseOk = false;
        bool ownerOk = false;
        const int objectPhase = json.GetValue(QStringLiteral("phaseno")).toInt(&phaseOk);
        const int owner = json.GetValue(QStringLiteral("ownuid")).toInt(&ownerOk);
        const QString name = json.GetValue(QStringLiteral("name"));
        if (phaseOk && ownerOk && !name.isEmpty())
            Add(objectPhase, name, owner);
    }
    return true;
}
