#pragma once

#include <QString>
#include <QStringList>

// File and folder pickers of the window, reached through the user-interaction
// seam (platform/UserInteraction.h); false when the user cancels, and nothing
// changes then. Filters are "caption(*.ext)|*.ext" pairs joined by "|".
//
// Every file picker starts in the folder where a file of the same kind was
// last picked (see PickerFolders), else in the user's documents; a save
// picker proposes the file name of the name it is given in that folder.

// One entry for both workbook formats; .xlsx is what the exports write.
inline const QString kExcelDialogFilter = QStringLiteral("Excel文件 (*.xlsx *.xls)|*.xlsx;*.xls");
// Receiving takes submissions and replies alike: one entry holds both, first.
inline const QString kReceiveDialogFilter
    = QStringLiteral("报审/批复文件(*.rmf *.arf)|*.rmf;*.arf|上报文件(*.rmf)|*.rmf|批复文件(*.arf)|*.arf");
// The tender import takes tender and project exports alike.
inline const QString kTenderImportDialogFilter
    = QStringLiteral("标段/项目文件(*.mtf *.mpf)|*.mtf;*.mpf|标段文件(*.mtf)|*.mtf|项目文件(*.mpf)|*.mpf");

// "(*.xls)|*.xls" for xls or .xls; "所有文件(*.*)|*.*" for an empty ext.
QString MakeFileFilter(const QString& ext);
bool SelectOpenFile(QString& name, const QString& ext);
// The same for a file that belongs in one folder of the program (a standard
// library): the picker opens on that folder when it exists, else where
// SelectOpenFile starts.
bool SelectOpenFileIn(QString& name, const QString& ext, const QString& folder);
// The same with a whole filter text (as the constants above).
bool SelectOpenFileFiltered(QString& name, const QString& filter);
bool SelectOpenFiles(QStringList& names, const QString& ext);
bool SelectSaveFile(QString& name, const QString& ext);
bool SelectExcelFile(QString& name);
// Proposes name.xlsx; the chosen name keeps ".xls" or ".xlsx" when the user
// typed it and gets ".xlsx" otherwise.
bool SelectSaveExcelFile(QString& name);
// Opens on ExpandAppPath(folder) when that folder exists, else on the last
// folder of kind (as the file pickers keep it) or the user's documents; the
// chosen folder comes back with a trailing "/" and, with a kind, is kept as
// that kind's last folder.
bool SelectFolder(QString& folder, const QString& title, const QString& kind = QString());

// The kind of file an extension or filter stands for, as the last folders
// are kept: "Excel" for .xls and .xlsx, "Exchange" for .rmf and .arf,
// "Tender" for .mtf, .mpf, .ctf and .sbf, "Gather" for .sgf and .sgfg,
// "Any" for every file, else the extension itself in lower case.
QString FileKindOfExtension(const QString& ext);
// The kind of a filter's first pattern.
QString FileKindOfFilter(const QString& filter);

// Where each kind of file was last picked. The owner of the options installs
// one; without it the pickers start in the user's documents and remember
// nothing.
class PickerFolders
{
public:
    virtual ~PickerFolders() = default;
    virtual QString LastFolder(const QString& kind) const = 0;
    virtual void SetLastFolder(const QString& kind, const QString& folder) = 0;
};
// Installs folders (not owned) and returns the previous ones.
PickerFolders* InstallPickerFolders(PickerFolders* folders);
// The folder a picker of that kind starts in.
QString PickerStartFolder(const QString& kind);
