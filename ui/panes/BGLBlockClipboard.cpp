/*
 * Moves change orders between TBGLClipboard, which builds and reads the block, and the clipboard
 * helpers, which carry it under one format name.
 */
#include "ui/panes/BGLBlockClipboard.h"

#include "ui/common/BlockClipboard.h"

namespace
{

const QString kFormat = QStringLiteral("Dl.BGLBlock");

} // namespace

QString BGLBlockMimeType()
{
    return BlockMimeType(kFormat);
}

bool HasBGLBlock()
{
    return ClipboardHasBlock(kFormat);
}

void CopyBGLBlock(TBGLData& data, int first, int count)
{
    PutBlockOnClipboard(kFormat, TBGLClipboard(data).CopyBlock(first, count));
}

std::vector<int> PasteBGLBlock(TBGLData& data, int createPhaseID)
{
    const std::optional<QByteArray> document = BlockOnClipboard(kFormat);
    // No block is no error: the caller gets an empty list.
    if (!document)
        return {};
    return TBGLClipboard(data).PasteBlock(*document, createPhaseID);
}
