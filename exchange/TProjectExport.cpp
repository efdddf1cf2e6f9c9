/*
 * Packs a folder of the tender list into a zip: the tree goes to TreeInfo.xml and each tender to
 * its own export, all built in a temporary folder. ExportTo takes the stored names from
 * StoredNodeNames twice, once for the XML and once for the files, so the two agree only while the
 * tree stays unchanged during the export. Zipping onto the target is the last step, so a bad name
 * or a tender that fails to export throws before the target is touched. The temporary folder lives
 * as long as the object.
 */
#include "exchange/TProjectExport.h"

#include "dataset/TndIDTree.h"
#include "exchange/InfoXml.h"
#include "exchange/TTenderExport.h"
#include "platform/QmError.h"
#include "project/manager/ProjectsInfoFields.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TenderListNames.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/UtilityLib.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>

namespace
{

QString nameOf(const TndIDTreeNode* node)
{
    return node->GetRecord() ? listText(*node->GetRecord(), "Name") : QString();
}

int typeOf(const TndIDTreeNode* node)
{
    return node->GetRecord() ? listInt(*node->GetRecord(), "Type") : 0;
}

bool isFolder(const TndIDTreeNode* node)
{
    // A node without a record has Type 0 and so counts as a folder, as does an empty folder, which
    // is exported as an empty directory.
    return node->GetHasChildren() || typeOf(node) == 0;
}

// base followed by suffix, base cut where a character ends so that the
// whole is a file name of at most kMaxFileNameBytes. Empty when not even the
// first character of base fits.
QString fileNameOf(const QString& base, const QString& suffix)
{
    // The limit counts UTF-8 bytes, so the suffix "(2)" takes three bytes from the room left for
    // base.
    const QString cut = CutTextAtCharacter(base, -1, kMaxFileNameBytes - suffix.toUtf8().size());
    return cut.isEmpty() ? QString() : cut + suffix;
}

} // namespace

QHash<const TndIDTreeNode*, QString> StoredNodeNames(const TndIDTreeNode* folder)
{
    // One flat hash holds the whole subtree, keyed by node pointer, so it is valid only as long as
    // the nodes live. Children "K1", "k1", "K1" are stored as "K1", "k1(2)", "K1(3)": the third
    // finds both "k1" and "k1(2)" taken.
    QHash<const TndIDTreeNode*, QString> stored;
    if (!folder)
        return stored;
    // Names are compared as a file system that ignores letter case would.
    QSet<QString> taken;
    for (const TndIDTreeNode* child : folder->Children()) {
        const QString name = nameOf(child);
        const QString base = IsPlainListFileName(name) ? name : SafeFileNameFromText(name);
        QString candidate = fileNameOf(base, QString());
        // Each try cuts base anew for its suffix, so a long name loses characters rather than
        // passing the limit. An empty candidate ends the loop and is left for writeNodes to
        // refuse.
        for (int n = 2; !candidate.isEmpty() && taken.contains(candidate.toLower()); ++n)
            candidate = fileNameOf(base, QStringLiteral("(%1)").arg(n));
        taken.insert(candidate.toLower());
        stored.insert(child, candidate);
        // The recursive call starts with its own empty set of taken names, since names need to
        // differ only within one folder.
        if (child->GetHasChildren())
            stored.insert(StoredNodeNames(child));
    }
    return stored;
}

namespace
{

void writeTreeNodes(
    QXmlStreamWriter& xml, const TndIDTreeNode* parent, const QHash<const TndIDTreeNode*, QString>& stored)
{
    for (const TndIDTreeNode* child : parent->Children()) {
        xml.writeStartElement(QStringLiteral("TreeNode"));
        xml.writeAttribute(QStringLiteral("Name"), nameOf(child));
        xml.writeAttribute(QStringLiteral("Type"), QString::number(typeOf(child)));
        // Only where the stored name is not the node's own: two nodes of one
        // name, or a name that cannot be a file name.
        if (stored.value(child) != nameOf(child))
            xml.writeAttribute(QStringLiteral("File"), stored.value(child));
        writeTreeNodes(xml, child, stored);
        xml.writeEndElement();
    }
}

} // namespace

QByteArray TreeInfoXml(const TndIDTreeNode* folder)
{
    QString body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(true);
    xml.writeStartElement(QStringLiteral("ProjectTreeInfo"));
    if (folder)
        writeTreeNodes(xml, folder, StoredNodeNames(folder));
    xml.writeEndElement();
    return ExchangeXmlBytes(body);
}

TProjectExport::TProjectExport(TndIDTreeNode* node, const QString& target)
    : m_node(node)
    , m_target(target)
    , m_tempFolder(CreateUniqueSubDir(GetAppTempPath()))
{
}

TProjectExport::~TProjectExport()
{
    DeleteFileOrFolder(m_tempFolder);
}

void TProjectExport::writeNodes(
    const TndIDTreeNode* parent, const QString& path, const QHash<const TndIDTreeNode*, QString>& stored) const
{
    for (const TndIDTreeNode* child : parent->Children()) {
        const QString target = ListFilePath(path, stored.value(child));
        // Tested before the path so that a name with no room for even one character gets its own
        // message; the next test reports the other names that give no path.
        if (stored.value(child).isEmpty())
            throw EQmError(
                QStringLiteral("名称[%1]的首个字符超过文件名长度上限（%2字节），无法截短为文件名，无法导出。")
                    .arg(nameOf(child))
                    .arg(kMaxFileNameBytes));
        if (target.isEmpty())
            throw EQmError(QStringLiteral("名称[%1]不能作为文件名，无法导出。").arg(nameOf(child)));
        if (isFolder(child)) {
            QDir().mkpath(target);
            writeNodes(child, target + QLatin1Char('/'), stored);
        } else if (const std::optional<TTenderListRow> row = GetProjectManagerData().GetRow(child->ID())) {
            TTenderExport(*row, target).ExportTo();
        }
    }
}

void TProjectExport::ExportTo()
{
    if (!m_node)
        return;
    QSaveFile info(m_tempFolder + QStringLiteral("/TreeInfo.xml"));
    const QByteArray xml = TreeInfoXml(m_node);
    // A short write counts as a failure too, and the file appears under its name only once commit
    // succeeds.
    if (!info.open(QIODevice::WriteOnly) || info.write(xml) != xml.size() || !info.commit())
        throw EQmError(QStringLiteral("无法写入文件[TreeInfo.xml]！"), info.errorString());
    writeNodes(m_node, m_tempFolder + QLatin1Char('/'), StoredNodeNames(m_node));
    ZipFolder(m_tempFolder, m_target);
}
