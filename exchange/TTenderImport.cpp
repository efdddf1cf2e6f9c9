/*
 * Adds the tender of an export file to the list as a new row with its own tender file. The file is
 * unpacked and checked in a temporary folder first, then copied into the projects folder, and only
 * then is the list touched. If filling the row fails, both the row and the copy are taken back.
 */
#include "exchange/TTenderImport.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "exchange/ExchangeArchive.h"
#include "exchange/InfoXml.h"
#include "platform/QmError.h"
#include "project/manager/ProjectsInfoFields.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TenderListNames.h"
#include "project/storage/TTenderZipCompleteChecker.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/UtilityLib.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

bool isTender(const TndIDTreeNode* node)
{
    return node && node->GetRecord() && listInt(*node->GetRecord(), "Type") == 1;
}

} // namespace

TTenderImport::TTenderImport(TndIDTreeNode* node, const QString& name, const QString& fileName)
    : m_node(node)
    , m_name(name)
    , m_fileName(fileName)
    , m_tempFolder(CreateUniqueSubDir(GetAppTempPath()))
{
}

TTenderImport::~TTenderImport()
{
    DeleteFileOrFolder(m_tempFolder);
}

TndIDTreeNode* TTenderImport::Execute()
{
    CheckNodeName(m_name);
    const QString shown = QFileInfo(m_fileName).fileName();
    const QString fileName = UnpackExchangeFile(m_fileName, m_tempFolder);
    const TInfoXmlValues info = ReadInfoXml(m_tempFolder + QLatin1Char('/') + kInfoXmlName);
    const QString packed = m_tempFolder + QLatin1Char('/') + fileName;
    // A tender file that does not open would give a row that never opens.
    TTenderZipCompleteChecker checker;
    checker.Mode = 1;
    checker.CheckEveryDatabase = true;
    if (!checker.Check(packed))
        throw EQmError(QStringLiteral("文件[%1]中的标段文件已损坏，无法导入。").arg(shown));

    QDir().mkpath(GetProjectsPath());
    m_tenderFile = MakeGuidFileName(GetProjectsPath());
    if (!CopyFileOrFolder(packed, m_tenderFile))
        throw EQmError(QStringLiteral("无法复制标段文件[%1]！").arg(QFileInfo(m_tenderFile).fileName()));

    TProjectManagerData& list = GetProjectManagerData();
    TndIDTreeNode* node = nullptr;
    try {
        list.BeginNewRecord();
        // A selected tender with parent 5 and next sibling 9 gives AddNode(5, 9), which places the
        // new one right after it. Otherwise the next sibling is -1, meaning last, under the
        // selected folder or at the top level (-1).
        if (isTender(m_node))
            node = list.Tree().AddNode(m_node->GetParentID(), m_node->GetNextSiblingID(), true);
        else
            node = list.Tree().AddNode(m_node ? m_node->ID() : -1, -1, true);
        if (!node)
            throw EQmError(QStringLiteral("无法添加[%1]").arg(m_name), QStringLiteral("the tree refused the node"));
        TndDataRecord& record = *node->GetRecord();
        // Ends the update when the try block is left. After an exception it still runs before the
        // handler deletes the node that owns the record.
        struct EndUpdate {
            TndDataRecord& record;
            ~EndUpdate() { record.EndUpdate(); }
        } endUpdate { record };
        setListValue(record, "Type", 1);
        setListValue(record, "Name", ListNodeName(m_name));
        // Only the bare name is stored; the export joins it to the projects folder again.
        setListValue(record, "FileName", QFileInfo(m_tenderFile).fileName());
        WriteInfoSummary(record, info, info.AuditStatus);
    } catch (...) {
        // The node is null when the tree refused it, and then only the copied file has to go.
        if (node)
            list.Tree().DeleteNode(node);
        QFile::remove(m_tenderFile);
        throw;
    }
    list.UpdateFolderTotals(node->GetParentID());
    return node;
}
