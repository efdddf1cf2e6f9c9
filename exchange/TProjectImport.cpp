/*
 * Unpacks a project file into a temporary folder and rebuilds its tree below a new top folder of
 * the tender list. Execute adds the top folder, then importChildren walks TreeInfo.xml, adding the
 * folders itself and handing each tender to TTenderImport. When that walk throws, Execute deletes
 * the top node and the tender files recorded so far and passes the exception on.
 */
#include "exchange/TProjectImport.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "exchange/InfoXml.h"
#include "exchange/TTenderImport.h"
#include "platform/QmError.h"
#include "project/manager/ProjectsInfoFields.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TenderListNames.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/UtilityLib.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace
{

TndIDTreeNode* addFolder(TProjectManagerData& list, int parentID, int nextSiblingID, const QString& name)
{
    // The name is checked before the tree is touched, so a refused name leaves no node behind. A
    // nextSiblingID of -1 puts the node at the end of its level, and a parentID of -1 means the
    // top level.
    CheckNodeName(name);
    list.BeginNewRecord();
    TndIDTreeNode* node = list.Tree().AddNode(parentID, nextSiblingID, true);
    if (!node)
        throw EQmError(QStringLiteral("无法添加[%1]").arg(name), QStringLiteral("the tree refused the node"));
    TndDataRecord& record = *node->GetRecord();
    // The destructor ends the update on every way out, also when setListValue throws.
    struct EndUpdate {
        TndDataRecord& record;
        ~EndUpdate() { record.EndUpdate(); }
    } endUpdate { record };
    setListValue(record, "Type", 0);
    setListValue(record, "Name", name);
    return node;
}

} // namespace

TProjectImport::TProjectImport(TndIDTreeNode* node, const QString& name, const QString& fileName)
    : m_node(node)
    , m_name(name)
    , m_fileName(fileName)
    , m_tempFolder(CreateUniqueSubDir(GetAppTempPath()))
{
}

TProjectImport::~TProjectImport()
{
    DeleteFileOrFolder(m_tempFolder);
}

TndIDTreeNode* TProjectImport::Execute()
{
    // Up to the first addFolder the list is unchanged, so a failed unzip or an unreadable
    // TreeInfo.xml needs no undoing.
    if (!UnzipFile(m_fileName, m_tempFolder))
        throw EQmError(QStringLiteral("无法解压文件[%1]！").arg(QFileInfo(m_fileName).fileName()));
    const QString tree = ReadExchangeXmlText(m_tempFolder + QStringLiteral("/TreeInfo.xml"));
    TProjectManagerData& list = GetProjectManagerData();
    TndIDTreeNode* top = m_node ? addFolder(list, m_node->GetParentID(), m_node->GetNextSiblingID(), m_name)
                                : addFolder(list, -1, -1, m_name);
    try {
        importChildren(tree, top);
    } catch (...) {
        // The undo relies on DeleteNode taking the nodes below top with it; the tender files lie
        // outside the tree and are removed one by one.
        list.Tree().DeleteNode(top);
        for (const QString& file : m_tenderFiles)
            QFile::remove(file);
        throw;
    }
    return top;
}

void TProjectImport::importChildren(const QString& treeXml, TndIDTreeNode* top)
{
    TProjectManagerData& list = GetProjectManagerData();
    QXmlStreamReader xml(treeXml);
    if (!xml.readNextStartElement())
        throw EQmError(QStringLiteral("无法读取文件[TreeInfo.xml]！"), xml.errorString());
    // The folder node and the path of each open element level.
    QList<TndIDTreeNode*> folders { top };
    QStringList paths { m_tempFolder + QLatin1Char('/') };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("TreeNode")) {
            folders.removeLast();
            paths.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement || xml.name() != QLatin1String("TreeNode"))
            continue;
        if (!folders.last())
            throw EQmError(QStringLiteral("文件[TreeInfo.xml]的结构无效！"), QStringLiteral("a node below a tender"));
        const QString name = xml.attributes().value(QLatin1String("Name")).toString();
        // A missing or non-numeric Type reads as 0, so such an entry becomes a folder.
        const int type = xml.attributes().value(QLatin1String("Type")).toInt();
        // Files of other programs name each entry by Name; ours say where it
        // differs. Either is a file name inside the unpacked folder.
        const QString file = xml.attributes().value(QLatin1String("File")).toString();
        const QString path = ListFilePath(paths.last(), file.isEmpty() ? name : file);
        if (path.isEmpty())
            throw EQmError(QStringLiteral("文件[TreeInfo.xml]中的名称[%1]无效！").arg(name));
        if (type != 0) {
            TTenderImport tender(folders.last(), name, path);
            tender.Execute();
            // Recorded right after each import, so that a failure at a later entry can still
            // remove this file.
            m_tenderFiles << tender.TenderFile();
            // The null marks a tender: a TreeNode nested in it is refused by the test above. The
            // push is needed all the same, because the tender's end tag pops one entry.
            folders << nullptr;
            paths << QString();
        } else {
            folders << addFolder(list, folders.last()->ID(), -1, name);
            paths << path + QLatin1Char('/');
        }
    }
    // A parse error ends the loop just as the end of the text does; this test tells them apart,
    // and its throw makes Execute undo the entries already added.
    if (xml.hasError())
        throw EQmError(QStringLiteral("无法读取文件[TreeInfo.xml]！"), xml.errorString());
}
