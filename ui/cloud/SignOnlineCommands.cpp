/*
 * Takes a tender from the list to the signing or sketch window. RunOnlineSigning first makes sure
 * the server is set and the function switched on, then has a period picked, opens a separate copy
 * of the tender at that period and shows the window over it. Any refusal or cancel before the
 * opening ends the command without loading the tender.
 */
#include "ui/cloud/SignOnlineCommands.h"

#include "exchange/cloud/TPHPWeb.h"
#include "platform/UserInteraction.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TTenderListRow.h"
#include "project/tender/TProjectData.h"
#include "reports/TReportConfig.h"
#include "reports/TTemplateManager.h"
#include "reports/memory/MemoryReportProgram.h"
#include "ui/cloud/TSelectOnlineSignPhaseForm.h"
#include "ui/cloud/TSignOnlineReportsForm.h"
#include "ui/cloud/TSignReportSource.h"

#include <QGuiApplication>

// Three answers are told apart: -1 means no connection, any other result but 1 brings a message in
// info, and 1 brings the switch itself. Only "1" or "true" in any case, with surrounding blanks
// ignored, counts as on; an empty answer is off.
bool OnlineSignSwitchedOn(TPHPWeb& web, bool sketches)
{
    const QString path = sketches ? QStringLiteral("intermediate/switch") : QStringLiteral("sign/switch");
    QString info;
    const int result = web.PostGetInfoJson(web.BaseURL() + path, std::nullopt, info);
    if (result == -1) {
        ShowWarning(QStringLiteral("网络错误：无法连接到云端"));
        return false;
    }
    if (result != 1) {
        ShowWarning(QStringLiteral("网络错误：") + info);
        return false;
    }
    const QString value = info.trimmed();
    if (value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    ShowWarning(
        sketches ? QStringLiteral("云端尚未开通插入计量草图功能。") : QStringLiteral("云端尚未开通在线签署功能。"));
    return false;
}

void RunOnlineSigning(const TTenderListRow& tender, int projectWebId, bool sketches, QWidget* owner)
{
    TPHPWeb& web = PHPWeb();
    // CheckServer comes first, so no request is sent when it fails.
    if (!web.CheckServer() || !OnlineSignSwitchedOn(web, sketches))
        return;
    int phase = 0;
    const bool picked
        = sketches ? SelectSketchPhase(phase, tender, owner) : SelectOnlineSignPhase(phase, tender, owner);
    if (!picked)
        return;
    // The window's own copy of the tender at the chosen period, whatever
    // is open in the work area.
    TProjectData reportTender;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        reportTender.OpenForReport(TProjectManagerData::OpenRecord(tender), phase);
    } catch (...) {
        // Override cursors stack up, so a failed opening must take its own off before the error
        // goes on.
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    // The templates and print settings as they stand now.
    TTemplateManager templates;
    const TReportConfig config;
    // The source works on the local tender, config and templates. They outlive its opener because
    // the window below runs modally and returns before they are destroyed.
    TSignReportSource source(reportTender, GetMemoryReportManager(), config, &templates);
    const TSignTarget target { projectWebId, tender.WebID, phase };
    if (sketches)
        ShowSketchReports(target, SignTemplatesOf(templates), source.Opener(), owner);
    else
        ShowSignOnlineReports(target, SignTemplatesOf(templates), source.Opener(), owner);
}
