#pragma once

#include "exchange/InfoXml.h"
#include "project/manager/TTenderListRow.h"

#include <QString>

// The export of one tender as an exchange file (".mtf", and the ledger and
// base files ".ctf" and ".sbf"): a zip archive holding "Info.xml", which
// describes the tender by its row of the tender list, and the tender file
// itself, stored under the target's simple name. The tender list writes its
// safety exports and backup copies through it.
class TTenderExport
{
public:
    // Remembers the row's name, its tender file under "我的项目" and a fresh
    // temporary folder.
    TTenderExport(const TTenderListRow& row, const QString& target);
    // Deletes the temporary folder.
    ~TTenderExport();
    TTenderExport(const TTenderExport&) = delete;
    TTenderExport& operator=(const TTenderExport&) = delete;

    // Writes Info.xml, copies the tender file beside it and packs both into
    // the target, which is replaced only by a complete, proved archive. A
    // missing tender file leaves the archive with Info.xml alone; a row whose
    // FileName is no plain name raises EQmError and writes nothing.
    void ExportTo();

    const QString& TempFolder() const { return m_tempFolder; }

private:
    TTenderListRow m_row;
    QString m_target;
    QString m_tempFolder;
};

// Info.xml of a tender export for the row: the declaration names GB2312 and
// the text is written in GB18030 (its superset); root "ProjectMangerInfo",
// the element "ProjectInfo" with the row's values as attributes and
// FileName as given, then the empty element "TenderProperty".
QByteArray TenderInfoXml(const TTenderListRow& row, const QString& fileName);
// The values that Info.xml carries for the row (NeedUpdate unset).
TInfoXmlValues TenderInfoValues(const TTenderListRow& row, const QString& fileName);

// Makes the tender list export its tenders through TTenderExport.
void InstallTenderExport();
