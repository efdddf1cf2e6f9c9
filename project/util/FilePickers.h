#pragma once

#include <QString>
#include <QStringList>

// File and folder pickers of the window, reached through the user-interaction
// seam (platform/UserInteraction.h); false when the user cancels, and nothing
// changes then. Filters are "caption(*.ext)|*.ext" pairs joined by "|".

inline const QString kExcelDialogFilter = QStringLiteral("Excel文件(*.xls)|*.xls;|Excel文件(*.xlsx)|*.xlsx;");
// "(*.xls)|*.xls" for xls or .xls; "所有文件(*.*)|*.*" for an empty ext.
QString MakeFileFilter(const QString& ext);
bool SelectOpenFile(QString& name, const QString& ext);
bool SelectOpenFiles(QStringList& names, const QString& ext);
bool SelectSaveFile(QString& name, const QString& ext);
bool SelectExcelFile(QString& name);
// The chosen name keeps ".xlsx" when the user typed it and gets ".xls" otherwise.
bool SelectSaveExcelFile(QString& name);
// Opens on ExpandAppPath(folder) when that folder exists; the chosen folder
// comes back with a trailing "/".
bool SelectFolder(QString& folder, const QString& title);
