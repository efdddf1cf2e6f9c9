#include "ui/common/SaveOpenTenders.h"

#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "ui/common/WaitCursor.h"

#include <QStringList>

QList<TProjectData*> OpenTendersAmong(const QList<int>& ids)
{
    QList<TProjectData*> tenders;
    if (!ProgramContext())
        return tenders;
    const TOpenProjectManager& open = GetOpenProjectManager();
    for (int i = 0; i < open.GetCount(); ++i) {
        TProjectData* tender = open.GetProject(i);
        if (tender && ids.contains(tender->ID()) && !tenders.contains(tender))
            tenders.append(tender);
    }
    return tenders;
}

QString SaveFirstQuestion(const QStringList& names, const QString& what)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QStringLiteral("“%1”").arg(name);
    return QStringLiteral("标段%1已打开，%2前是否保存？\n\n"
                          "保存：先保存，%2的是窗口中所见的数据；\n"
                          "不保存：%2上次保存的标段文件，未保存的修改不在其中；\n"
                          "取消：不%2。")
        .arg(quoted.join(QStringLiteral("、")), what);
}

bool SaveTendersFirst(const QList<TProjectData*>& tenders, TSaveFirst mode, const QString& what)
{
    if (tenders.isEmpty())
        return true;
    if (mode == TSaveFirst::Ask) {
        QStringList names;
        for (const TProjectData* tender : tenders)
            names << tender->Name();
        switch (AskSave(SaveFirstQuestion(names, what))) {
        case SaveAnswer::Cancel:
            return false;
        case SaveAnswer::DontSave:
            return true;
        case SaveAnswer::Save:
            break;
        }
    }
    WaitCursor wait;
    for (TProjectData* tender : tenders)
        tender->SaveProject();
    return true;
}
