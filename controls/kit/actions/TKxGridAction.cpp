/*
 * Binds four clipboard commands to the grid's own selection operations: UpdateTarget decides from
 * the clipboard and TakesPaste whether a command is enabled, and ExecuteTarget hands over to the
 * grid without testing again.
 */
#include "controls/kit/actions/TKxGridAction.h"

#include "controls/kit/actions/IGridEditTarget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

bool ClipboardHasData()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Both a missing mime object and one without formats count as empty. The format itself is not
    // looked at, so data the grid may not understand still enables paste.
    return data && !data->formats().isEmpty();
}

bool TKxGridAction::HandlesTarget(IGridEditTarget&) const
{
    // Unlike the record commands, these need no attached adapter, so a grid is never turned down
    // here.
    return true;
}

TKxGridCopy::TKxGridCopy(QObject* parent)
    : TKxGridAction(QStringLiteral("复制"), parent)
{
}

void TKxGridCopy::UpdateTarget(IGridEditTarget&)
{
    setEnabled(true);
}

void TKxGridCopy::ExecuteTarget(IGridEditTarget& target)
{
    target.CopySelection();
}

TKxGridCut::TKxGridCut(QObject* parent)
    : TKxGridAction(QStringLiteral("剪切"), parent)
{
}

void TKxGridCut::UpdateTarget(IGridEditTarget& target)
{
    setEnabled(target.TakesPaste());
}

void TKxGridCut::ExecuteTarget(IGridEditTarget& target)
{
    target.CutSelection();
}

TKxGridPaste::TKxGridPaste(QObject* parent)
    : TKxGridAction(QStringLiteral("粘贴"), parent)
{
}

void TKxGridPaste::UpdateTarget(IGridEditTarget& target)
{
    setEnabled(ClipboardHasData() && target.TakesPaste());
}

void TKxGridPaste::ExecuteTarget(IGridEditTarget& target)
{
    target.PasteAtSelection();
}

TKxGridRemapedPaste::TKxGridRemapedPaste(QObject* parent)
    : TKxGridAction(QStringLiteral("竖向粘贴"), parent)
{
}

void TKxGridRemapedPaste::UpdateTarget(IGridEditTarget& target)
{
    setEnabled(ClipboardHasData() && target.TakesPaste());
}

void TKxGridRemapedPaste::ExecuteTarget(IGridEditTarget& target)
{
    target.PasteRemappedAtSelection();
}
