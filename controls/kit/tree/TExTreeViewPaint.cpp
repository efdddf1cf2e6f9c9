// Drawing of the tree view: the check-box pictures of the three looks, the
// item delegate that puts a box in front of a node, and the dotted lines and
// plus/minus buttons of the branches.
#include "controls/kit/KitColors.h"
#include "controls/kit/tree/TExTreeView.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace
{

// The classic check mark in a 7 x 7 square: three pixels high in each column.
void drawCheckMark(QPainter& painter, int left, int top, const QColor& color)
{
    // Top row of each column's three pixels. The lowest point is column 2, at rows 4 to 6, and the
    // right end, column 6, covers rows 0 to 2, which fills the height of 7.
    static const int kTops[7] = { 2, 3, 4, 3, 2, 1, 0 };
    for (int x = 0; x < 7; ++x)
        painter.fillRect(left + x, top + kTops[x], 1, 3, color);
}

enum class CheckPicture { Unchecked, Grayed, Checked };

// Two one-pixel rings, dark at the top and left and light at the bottom and right, make the sunken
// edge and leave 8 x 8 pixels from 2 to 9. The mark at (2, 3) covers columns 2 to 8 and rows 3 to
// 9, so it just fits inside.
QPixmap box3D(CheckPicture kind, const QPalette& palette)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor shadow = kit::toQColor(kit::clBtnShadow, palette);
    const QColor dark = kit::toQColor(kit::cl3DDkShadow, palette);
    const QColor light = kit::toQColor(kit::clBtnHighlight, palette);
    const QColor face = kit::toQColor(kit::clBtnFace, palette);
    painter.fillRect(0, 0, 12, 1, shadow);
    painter.fillRect(0, 0, 1, 12, shadow);
    painter.fillRect(1, 1, 10, 1, dark);
    painter.fillRect(1, 1, 1, 10, dark);
    // The light edges are filled after the shadow ones and so own the corners they share with
    // them, bottom left and top right.
    painter.fillRect(0, 11, 12, 1, light);
    painter.fillRect(11, 0, 1, 12, light);
    painter.fillRect(1, 10, 10, 1, face);
    painter.fillRect(10, 1, 1, 10, face);
    painter.fillRect(2, 2, 8, 8, kind == CheckPicture::Grayed ? face : QColor(Qt::white));
    if (kind != CheckPicture::Unchecked)
        drawCheckMark(painter, 2, 3, kind == CheckPicture::Grayed ? shadow : QColor(Qt::black));
    return pixmap;
}

QPixmap boxFlat(CheckPicture kind, const QPalette& palette)
{
    QPixmap pixmap(11, 11);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor shadow = kit::toQColor(kit::clBtnShadow, palette);
    painter.setPen(shadow);
    // An outline drawn with a one-pixel pen reaches one pixel past the given width and height, so
    // 10 here covers all 11 pixels and leaves 9 x 9 inside.
    painter.drawRect(0, 0, 10, 10);
    painter.fillRect(1, 1, 9, 9, kind == CheckPicture::Grayed ? QColor(224, 224, 224) : QColor(Qt::white));
    if (kind != CheckPicture::Unchecked)
        drawCheckMark(painter, 2, 2, kind == CheckPicture::Grayed ? QColor(128, 128, 128) : QColor(Qt::black));
    return pixmap;
}

// The colours are fixed, so unlike the other two looks this one does not follow the palette.
QPixmap boxXP(CheckPicture kind, bool hover)
{
    QPixmap pixmap(11, 11);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(28, 81, 128));
    painter.drawRect(0, 0, 10, 10);
    QLinearGradient fill(1, 1, 9, 9);
    fill.setColorAt(0, QColor(220, 220, 215));
    fill.setColorAt(1, QColor(255, 255, 255));
    painter.fillRect(1, 1, 9, 9, fill);
    // The hover rings cover pixels 1 to 9 and 2 to 8, which leaves 3 to 7 free: exactly the 5 x 5
    // square that the grayed state fills. The state is drawn last, so the rings never cover it.
    if (hover) {
        painter.setPen(QColor(248, 179, 48));
        painter.drawRect(1, 1, 8, 8);
        painter.setPen(QColor(255, 240, 207));
        painter.drawRect(2, 2, 6, 6);
    }
    if (kind == CheckPicture::Checked)
        drawCheckMark(painter, 2, 2, QColor(33, 161, 33));
    else if (kind == CheckPicture::Grayed)
        painter.fillRect(3, 3, 5, 5, QColor(115, 200, 115));
    return pixmap;
}

} // namespace

// The pictures fix the look, palette and size of the moment, so a change to any of these shows in
// them only after another call.
void TExCustomTreeView::rebuildStateImages()
{
    // Index 0 is never shown; 4 to 6 are the hover pictures of the XP look.
    const QPalette& pal = palette();
    QPixmap none(checkBoxSize(), checkBoxSize());
    none.fill(Qt::transparent);
    m_stateImages = { none };
    // This order sets the state numbers: after the blank picture, 1 is unchecked, 2 grayed and 3
    // checked, and the second pass adds the same three as 4 to 6. Changing it would change what a
    // node's StateIndex shows.
    const CheckPicture kinds[3] = { CheckPicture::Unchecked, CheckPicture::Grayed, CheckPicture::Checked };
    // The 3D and flat looks ignore hover and just repeat their pictures, so the list has seven
    // entries in each look.
    for (int hover = 0; hover < 2; ++hover) {
        for (CheckPicture kind : kinds) {
            switch (m_uiStyle) {
            case TUIStyle::us3D:
                m_stateImages << box3D(kind, pal);
                break;
            case TUIStyle::usFlat:
                m_stateImages << boxFlat(kind, pal);
                break;
            case TUIStyle::usXP:
                m_stateImages << boxXP(kind, hover == 1);
                break;
            }
        }
    }
}

// Puts the check box in front of a node's icon and text, hides the
// selection while the view has no focus (with HideSelection), and marks the
// node under the pointer (with HotTrack).
class TExTreeDelegate : public QStyledItemDelegate
{
public:
    explicit TExTreeDelegate(TExCustomTreeView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    // Without handlers the item goes straight to paintItem. With them, the pre-paint handlers set
    // up the painter, their choices go into m_override, the default drawing reads them in
    // initStyleOption, and the post-paint handlers follow.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TExTreeNode* node = m_view->nodeOf(index);
        if (!node || !m_view->IsCustomDrawn()) {
            paintItem(painter, option, index, true);
            return;
        }
        // The handlers draw on the item's painter; what they set on it is
        // what the default drawing uses.
        const int state = drawState(option);
        painter->save();
        // The painter starts with the item's own font and text colour, so a handler that changes
        // nothing gets the usual look. Starting without a brush lets any brush found afterwards
        // count as a background the handler chose.
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->setBrush(Qt::NoBrush);
        m_view->m_canvas = painter;
        bool paintImages = true;
        // A refusal here skips the item's post-paint stage too, unlike the control-level drawing
        // in paintEvent.
        if (m_view->CustomDrawItem(node, state, TCustomDrawStage::cdPrePaint, paintImages)) {
            if (painter->brush().style() != Qt::NoBrush)
                painter->fillRect(option.rect, painter->brush());
            // QStyledItemDelegate::paint calls initStyleOption itself and has no parameter for
            // extra data, so the choices travel through this member.
            m_override = Override { true, painter->font(), painter->pen().color(), paintImages };
            m_view->m_canvas = nullptr;
            // The inner save keeps whatever the default drawing does to the painter away from the
            // post-paint handlers.
            painter->save();
            paintItem(painter, option, index, paintImages);
            painter->restore();
            // Must be reset before the next item, since initStyleOption also serves items and size
            // queries that have no choices of their own.
            m_override = Override {};
            m_view->m_canvas = painter;
            m_view->CustomDrawItem(node, state, TCustomDrawStage::cdPostPaint, paintImages);
        }
        m_view->m_canvas = nullptr;
        painter->restore();
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills in the model's font, colours and icon, so the override has to come
        // after it to win.
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_override.active)
            return;
        option->font = m_override.font;
        option->palette.setColor(QPalette::Text, m_override.textColor);
        if (!m_override.paintImages) {
            option->features &= ~QStyleOptionViewItem::HasDecoration;
            option->icon = QIcon();
        }
    }

    // Changes go into a copy of the option: the box is placed by the original rectangle, the icon
    // and text by the shifted one.
    void paintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, bool images) const
    {
        QStyleOptionViewItem opt = option;
        if (m_view->m_hideSelection && !m_view->hasFocus())
            opt.state &= ~QStyle::State_Selected;
        if (m_view->m_hotTrack && (opt.state & QStyle::State_MouseOver)) {
            opt.font.setUnderline(true);
            opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Link));
        }
        const int shift = boxShift(index);
        if (shift > 0) {
            const TExTreeNode* node = m_view->nodeOf(index);
            const int size = m_view->checkBoxSize();
            // The box sits 2 pixels in and is centred in height. With a size of 11 in a row 17
            // high it starts 3 pixels down, and the shift of 15 leaves 2 free pixels after it.
            const QPoint at(option.rect.left() + 2, option.rect.top() + (option.rect.height() - size) / 2);
            // With images off the box is left out but its room stays, so the text does not move.
            if (images)
                painter->drawPixmap(at, m_view->m_stateImages.value(node->StateIndex()));
            opt.rect.setLeft(opt.rect.left() + shift);
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Without the added width the text, pushed right by the box, would be cut off at its end.
        size.rwidth() += boxShift(index);
        return size;
    }

    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        // The editor opens where the text starts and leaves the check box uncovered.
        opt.rect.setLeft(opt.rect.left() + boxShift(index));
        QStyledItemDelegate::updateEditorGeometry(editor, opt, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        QString text = line->text();
        // OnEdited runs before the text goes to the model. Editors other than a line edit took the
        // default path above and do not raise it.
        if (m_view->OnEdited)
            m_view->OnEdited(m_view, m_view->nodeOf(index), text);
        model->setData(index, text, Qt::EditRole);
    }

private:
    // What the custom drawing of the item under way set for the default one.
    struct Override {
        bool active = false;
        QFont font;
        QColor textColor;
        bool paintImages = true;
    };

    static int drawState(const QStyleOptionViewItem& option)
    {
        int state = 0;
        if (option.state & QStyle::State_Selected)
            state |= cdsSelected;
        if (option.state & QStyle::State_HasFocus)
            state |= cdsFocused;
        if (option.state & QStyle::State_MouseOver)
            state |= cdsHot;
        if (!(option.state & QStyle::State_Enabled))
            state |= cdsDisabled;
        return state;
    }

    // The one source for the room a box takes, shared by painting, size and editor so that they
    // agree. It is 0 when boxes are off, the index has no node or the node's state is 0; paintItem
    // relies on this when it uses the node unchecked.
    int boxShift(const QModelIndex& index) const
    {
        const TExTreeNode* node = m_view->nodeOf(index);
        if (!m_view->m_showCheckBox || !node || node->StateIndex() == 0)
            return 0;
        return m_view->checkBoxSize() + 4;
    }

    TExCustomTreeView* m_view;
    // Mutable because paint is const. It is active only during the default drawing of one custom
    // drawn item.
    mutable Override m_override;
};

void TExCustomTreeView::installDelegate()
{
    // setItemDelegate does not take ownership; the delegate is freed as a child of the view passed
    // to its constructor.
    setItemDelegate(new TExTreeDelegate(this));
}

void TExCustomTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const TExTreeNode* node = nodeOf(index);
    const int indent = indentation();
    // Guards the division below against a zero indent and makes sure there is at least one column.
    if (!node || indent <= 0 || rect.width() < indent)
        return;
    // One column per level, the node's own being the rightmost. A width of 65 with an indent of 20
    // gives 3 columns, own column 2, and a left edge 5 pixels in, because the columns are aligned
    // to the right.
    const int columns = rect.width() / indent;
    const int ownColumn = columns - 1;
    const int midY = rect.center().y();
    const int left = rect.right() + 1 - columns * indent;
    painter->save();
    if (m_showLines) {
        QPen dotted(kit::toQColor(kit::clGray, palette()), 1, Qt::DotLine);
        painter->setPen(dotted);
        // Vertical lines of the ancestors that have a sibling below.
        const TExTreeNode* ancestor = node;
        // Each step left goes one level up: the own column belongs to the node, the next one to
        // its parent, and so on. An ancestor without a later sibling leaves its column empty.
        for (int column = ownColumn; column >= 0; --column) {
            const int x = left + column * indent + indent / 2;
            if (column == ownColumn) {
                // Only the first top-level node has nothing above it, so its line starts at the
                // middle of the row.
                const bool above = node->Parent() || node->GetPrevSibling();
                const bool below = node->GetNextSibling() != nullptr;
                if (above)
                    painter->drawLine(x, rect.top(), x, midY);
                if (below)
                    painter->drawLine(x, midY, x, rect.bottom());
                painter->drawLine(x, midY, left + (column + 1) * indent - 1, midY);
            } else if (ancestor && ancestor->GetNextSibling()) {
                painter->drawLine(x, rect.top(), x, rect.bottom());
            }
            ancestor = ancestor ? ancestor->Parent() : nullptr;
        }
    }
    if (m_showButtons && node->childCount() > 0) {
        const int cx = left + ownColumn * indent + indent / 2;
        // The outline reaches one pixel past 8, giving 9 x 9 pixels centred on the crossing of the
        // lines. The button comes after the lines so that its fill hides the dots beneath it.
        const QRect box(cx - 4, midY - 4, 8, 8);
        painter->setPen(kit::toQColor(kit::clGray, palette()));
        painter->fillRect(box, kit::toQColor(kit::clWindow, palette()));
        painter->drawRect(box);
        painter->setPen(kit::toQColor(kit::clWindowText, palette()));
        painter->drawLine(cx - 2, midY, cx + 2, midY);
        // The horizontal bar alone is the minus of an open node; this second bar turns it into a
        // plus.
        if (!node->isExpanded())
            painter->drawLine(cx, midY - 2, cx, midY + 2);
    }
    painter->restore();
}
