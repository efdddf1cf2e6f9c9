#pragma once

#include <QList>
#include <QString>

class TProjectData;

// Commands that take tenders from their files (the exports of the tender
// list and of the tender's tab, submissions) work from what the windows
// show: a tender open in a tab is saved first, or the user says otherwise.

enum class TSaveFirst {
    Always, // the command of the tender's own tab: it is saved without a word
    Ask, // a command from elsewhere: "保存", "不保存" or "取消"
};

// The open tenders among tender-list IDs, in the order of the tabs.
QList<TProjectData*> OpenTendersAmong(const QList<int>& ids);

// Saves the tenders before a command (named by what, "导出") reads their
// files. With Ask the user is asked once for all of them: "保存" saves them,
// "不保存" goes on with the files as last saved, "取消" stops the command.
// When one of them was never saved (its file holds no tender yet) there is
// no file to go on with: the user may only save them all or stop.
// True when the command goes on; nothing is asked without tenders. A failed
// save has told the user and ends the command (EAbort).
bool SaveTendersFirst(const QList<TProjectData*>& tenders, TSaveFirst mode, const QString& what);

// The question asked for the tenders of those names.
QString SaveFirstQuestion(const QStringList& names, const QString& what);
// The question (OK / Cancel) asked when the tenders of those names were
// never saved.
QString NeverSavedQuestion(const QStringList& names, const QString& what);
