/*
 * Draws one attachment and turns clicks into callbacks, leaving it to the owner to act on them. A
 * state change of the file arrives through its OnStateChanged and leads to Redraw(), which picks
 * the buttons and the status text for that state. The owner sets the callbacks after construction,
 * so they are tested before each call. The file is held by reference and must outlive the frame.
 */
#include "ui/cloud/TUpFileView.h"

#include "project/tender/TUpFiles.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The button becomes a child of its panel, so hiding the panel hides it too.
QPushButton* smallButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

TUpFileView::TUpFileView(TUpFile& file, bool canAct, QWidget* parent)
    : QWidget(parent)
    , m_file(file)
    , m_canAct(canAct)
{
    // Without this the frame would not paint the Window colour that SetSelected() changes.
    setAutoFillBackground(true);
    imgIcon = new QLabel(this);
    imgIcon->setPixmap(QFileIconProvider().icon(QFileInfo(file.FileName)).pixmap(32, 32));
    lblFileName = new QLabel(this);
    lblInfo = new QLabel(this);
    // Two button panels share one row, and Redraw() shows at most one of them: this one for a
    // waiting file, pnlPlay for an online one.
    pnlOrder = new QWidget(this);
    btnUpload = smallButton(QStringLiteral("保存"), pnlOrder);
    btnCancel = smallButton(QStringLiteral("取消"), pnlOrder);
    auto* order = new QHBoxLayout(pnlOrder);
    order->setContentsMargins(0, 0, 0, 0);
    order->addWidget(btnUpload);
    order->addWidget(btnCancel);
    pnlPlay = new QWidget(this);
    btnPreview = smallButton(QStringLiteral("在线预览"), pnlPlay);
    btnRemove = smallButton(QStringLiteral("线上移除"), pnlPlay);
    btnOpen = smallButton(QStringLiteral("打开"), pnlPlay);
    auto* play = new QHBoxLayout(pnlPlay);
    play->setContentsMargins(0, 0, 0, 0);
    play->addWidget(btnPreview);
    play->addWidget(btnRemove);
    play->addWidget(btnOpen);

    auto* text = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(lblFileName, 1);
    top->addWidget(lblInfo);
    text->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pnlOrder);
    buttons->addWidget(pnlPlay);
    text->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(imgIcon);
    layout->addLayout(text, 1);

    connect(btnUpload, &QPushButton::clicked, this, [this] {
        if (OnSave)
            OnSave(*this);
    });
    // Cancel and online removal use the same callback; false means that the file was never online,
    // so the owner can skip the online step.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (OnRemove)
            OnRemove(*this, false);
    });
    connect(btnRemove, &QPushButton::clicked, this, [this] {
        if (OnRemove)
            OnRemove(*this, true);
    });
    connect(btnOpen, &QPushButton::clicked, this, [this] {
        if (OnOpen)
            OnOpen(*this);
    });
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        if (OnPreview)
            OnPreview(*this);
    });

    // The file has room for one handler, so a second frame on the same file would take the updates
    // away from this one.
    m_file.OnStateChanged = [this](TUpFile&) { Redraw(); };
    SetSelected(false);
    Redraw();
}

TUpFileView::~TUpFileView()
{
    // The handler holds a pointer to this frame, and the file often lives on, as when the pane
    // rebuilds. A later state change would otherwise call a deleted frame.
    m_file.OnStateChanged = nullptr;
}

void TUpFileView::Redraw()
{
    lblFileName->setToolTip(m_file.FileName);
    // The name gets the frame's width less 160 pixels, but at least 80: a width of 400 leaves 240,
    // a width of 200 still gives 80. The tooltip keeps the full name.
    lblFileName->setText(
        lblFileName->fontMetrics().elidedText(m_file.FileName, Qt::ElideMiddle, qMax(80, width() - 160)));
    const int state = m_file.GetState();
    pnlOrder->setVisible(state == TUpFile::Waiting);
    pnlPlay->setVisible(state == TUpFile::Online && m_canAct);
    lblInfo->setVisible(state != TUpFile::Waiting);
    // Only the Saving state sets a tooltip, so it is cleared first; otherwise it would remain
    // after the state has moved on.
    lblInfo->setToolTip(QString());
    switch (state) {
    case TUpFile::Online:
        lblInfo->setStyleSheet(QStringLiteral("color: black;"));
        lblInfo->setText(m_file.OwnerName);
        break;
    case TUpFile::Saving:
        // The program does not send attachments to the service: an item
        // marked for saving stays on this computer, and says so.
        lblInfo->setStyleSheet(QStringLiteral("color: red;"));
        lblInfo->setText(QStringLiteral("未发送"));
        lblInfo->setToolTip(QStringLiteral("本程序暂不向服务器上传附件，该文件未发送，仅保存在本机的附件列表中。"));
        break;
    case TUpFile::Downloading:
        lblInfo->setStyleSheet(QStringLiteral("color: red;"));
        lblInfo->setText(QStringLiteral("下载中..."));
        break;
    case TUpFile::DownloadFailed:
        lblInfo->setStyleSheet(QStringLiteral("color: red;"));
        lblInfo->setText(QStringLiteral("下载失败！"));
        break;
    default:
        break;
    }
}

void TUpFileView::SetSelected(bool selected)
{
    m_selected = selected;
    QPalette colours = palette();
    // $FFD7D7 of the original is BGR: a light blue.
    colours.setColor(QPalette::Window, selected ? QColor(0xD7, 0xD7, 0xFF) : QPalette().color(QPalette::Base));
    setPalette(colours);
    for (QLabel* label : { lblFileName, lblInfo }) {
        QFont font = label->font();
        font.setBold(selected);
        label->setFont(font);
    }
}

// A click on the icon or a label reaches the frame too: labels pass it on.
void TUpFileView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // The button is not looked at, so a right press selects as well. A left press on one of the
    // push buttons stays with that button, which is why the pane selects the frame itself on
    // preview.
    if (OnSelect)
        OnSelect(*this);
}
