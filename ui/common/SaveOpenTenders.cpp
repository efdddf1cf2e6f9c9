/*
 * Finds which listed tenders are open and saves them before a command reads their files. The
 * question depends on whether each tender has a saved file, since going on without saving needs
 * one to read. One answer covers the whole list, and only the answer to save reaches the saving
 * loop.
 */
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
    // Without a program context the open-project manager is not touched and the list is empty.
    if (!ProgramContext())
        return tenders;
    const TOpenProjectManager& open = GetOpenProjectManager();
    for (int i = 0; i < open.GetCount(); ++i) {
        TProjectData* tender = open.GetProject(i);
        // The outer loop runs over the open projects, so their order wins over that of the IDs,
        // and an ID given twice still yields one tender.
        if (tender && ids.contains(tender->ID()) && !tenders.contains(tender))
            tenders.append(tender);
    }
    return tenders;
}

namespace
{

QString quotedNames(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QStringLiteral("“%1”").arg(name);
    return quoted.join(QStringLiteral("、"));
}

// The user's answer for all the tenders; a tender never saved leaves only
// "保存" and "取消".
SaveAnswer askSaveFirst(const QList<TProjectData*>& tenders, const QString& what)
{
    QStringList names;
    QStringList neverSaved;
    for (const TProjectData* tender : tenders) {
        names << tender->Name();
        if (!tender->HasSavedFile())
            neverSaved << tender->Name();
    }
    // A single tender without a file changes the question for the whole list. That question names
    // only the tenders without a file, yet agreeing saves all of them.
    if (neverSaved.isEmpty())
        return AskSave(SaveFirstQuestion(names, what));
    return ShowQuestion(NeverSavedQuestion(neverSaved, what)) ? SaveAnswer::Save : SaveAnswer::Cancel;
}

} // namespace

QString NeverSavedQuestion(const QStringList& names, const QString& what)
{
    // Both texts go into one arg call, which replaces them together, so a "%2" inside a tender's
    // name is not taken for a placeholder.
    return QStringLiteral("标段%1新建后尚未保存过，标段文件中还没有它的数据，须先保存才能%2。\n\n"
                          "确定：先保存已打开的标段，%2的是窗口中所见的数据；\n"
                          "取消：不%2。")
        .arg(quotedNames(names), what);
}

QString SaveFirstQuestion(const QStringList& names, const QString& what)
{
    return QStringLiteral("标段%1已打开，%2前是否保存？\n\n"
                          "保存：先保存，%2的是窗口中所见的数据；\n"
                          "不保存：%2上次保存的标段文件，未保存的修改不在其中；\n"
                          "取消：不%2。")
        .arg(quotedNames(names), what);
}

bool SaveTendersFirst(const QList<TProjectData*>& tenders, TSaveFirst mode, const QString& what)
{
    if (tenders.isEmpty())
        return true;
    if (mode == TSaveFirst::Ask) {
        switch (askSaveFirst(tenders, what)) {
        case SaveAnswer::Cancel:
            return false;
        case SaveAnswer::DontSave:
            return true;
        case SaveAnswer::Save:
            break;
        }
    }
    WaitCursor wait;
    // A save that throws leaves the loop: the tenders before it are already saved, those after it
    // are not.
    for (TProjectData* tender : tenders)
        tender->SaveProject();
    return true;
}
