/*
 * Carries one block of bytes to and from the system clipboard; the writer and both readers build
 * their key with BlockMimeType, so a block is found only under the format name it was put with.
 */
#include "ui/common/BlockClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

QString BlockMimeType(const QString& formatName)
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(formatName);
}

bool ClipboardHasBlock(const QString& formatName)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(BlockMimeType(formatName));
}

void PutBlockOnClipboard(const QString& formatName, const QByteArray& document)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(BlockMimeType(formatName), document);
    // The clipboard takes ownership of the object, hence release(): a unique_ptr still holding it
    // would delete it a second time.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

std::optional<QByteArray> BlockOnClipboard(const QString& formatName)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(BlockMimeType(formatName)))
        return std::nullopt;
    return data->data(BlockMimeType(formatName));
}
