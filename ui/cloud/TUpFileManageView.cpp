/*
 * Shows the files that belong to both the current bills item and the current phase as a column of
 * frames, and carries out what the frames' buttons ask for. A new list, phase or item goes through
 * rebuild(), which deletes the frames and makes new ones, while adding or removing a file touches
 * just its own frame. Frames refer to the files directly, so a file has to outlive its frame.
 */
#include "ui/cloud/TUpFileManageView.h"

#include "exchange/cloud/TPHPWeb.h"
#include "exchange/cloud/TUpFileActions.h"
#include "platform/UserInteraction.h"
#include "project/tender/TUpFiles.h"
#include "project/util/FilePickers.h"
#include "ui/cloud/TUpFileView.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

TUpFileManageView::TUpFileManageView(QWidget* parent)
    : QWidget(parent)
{
    lblBillName = new QLabel(this);
    btnUpload = new QPushButton(QStringLiteral("上传附件"), this);
    auto* menu = new QMenu(btnUpload);
    menu->addAction(QStringLiteral("本地上传"), this, [this] { AddLocalFiles(); });
    btnUpload->setMenu(menu);

    auto* content = new QWidget;
    m_views = new QVBoxLayout(content);
    m_views->setContentsMargins(0, 0, 0, 0);
    m_views->setSpacing(2);
    // The stretch keeps the frames together at the top. It stays the last layout item, which
    // ViewCount() relies on when it subtracts one.
    m_views->addStretch(1);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(content);

    auto* header = new QHBoxLayout;
    header->addWidget(lblBillName, 1);
    header->addWidget(btnUpload);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_scroll, 1);
    OpenFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

TUpFileManageView::~TUpFileManageView()
{
    // A frame's destructor still writes to its file, so the list must be alive when the pane is
    // destroyed.
    clearViews();
}

void TUpFileManageView::SetUpFiles(TUpFiles* list, TAttachmentInfoData* paths)
{
    // The old frames go in rebuild(), after the pointer has changed, so the files of the previous
    // list must still exist during this call.
    m_list = list;
    m_paths = paths;
    rebuild();
}

void TUpFileManageView::SetPhase(int phase, bool canAct)
{
    m_phase = phase;
    m_canAct = canAct;
    rebuild();
}

void TUpFileManageView::BillsChanged(const std::optional<BillsItem>& item)
{
    // A change reported while rebuild() is replacing the frames is dropped, since a nested rebuild
    // would delete frames under the running loop.
    if (m_rebuilding)
        return;
    m_item = item;
    QString caption;
    if (item) {
        // Code comes before B_Code: with Code empty, B_Code "101-1" and Name "Fence", the caption
        // is "101-1 Fence".
        const QString code = item->Code.isEmpty() ? item->B_Code : item->Code;
        caption = code.isEmpty() ? item->Name : code + QLatin1Char(' ') + item->Name;
    }
    lblBillName->setText(caption);
    rebuild();
}

int TUpFileManageView::ViewCount() const
{
    return m_views->count() - 1; // the stretch at the end
}

TUpFileView* TUpFileManageView::View(int index) const
{
    QLayoutItem* item = index >= 0 && index < ViewCount() ? m_views->itemAt(index) : nullptr;
    return item ? static_cast<TUpFileView*>(item->widget()) : nullptr;
}

void TUpFileManageView::clearViews()
{
    while (ViewCount() > 0) {
        // takeAt() hands over just the layout item, so the frame has to be deleted separately.
        QLayoutItem* item = m_views->takeAt(0);
        delete item->widget();
        delete item;
    }
}

void TUpFileManageView::rebuild()
{
    m_rebuilding = true;
    setUpdatesEnabled(false);
    btnUpload->setVisible(m_canAct);
    btnUpload->setEnabled(m_item.has_value() && m_list);
    clearViews();
    if (m_item && m_list) {
        // addView() inserts at the top, so files 1, 2, 3 of the list are shown as 3, 2, 1.
        for (int i = 0; i < m_list->GetCount(); ++i) {
            TUpFile& file = *m_list->GetItem(i);
            if (file.ItemID == m_item->ID && file.Phase == m_phase)
                addView(file);
        }
    }
    setUpdatesEnabled(true);
    m_rebuilding = false;
}

void TUpFileManageView::addView(TUpFile& file)
{
    auto* view = new TUpFileView(file, m_canAct);
    view->setObjectName(QStringLiteral("UpFileView_") + TPHPWeb::RandomString(12));
    view->OnSelect = [this](TUpFileView& v) { selectView(v); };
    view->OnSave = [this](TUpFileView& v) {
        v.File().Phase = m_phase;
        v.File().SetState(TUpFile::Saving);
    };
    view->OnRemove = [this](TUpFileView& v, bool online) { removeView(v, online); };
    view->OnOpen = [this](TUpFileView& v) {
        if (const auto path = UpFileToOpen(v.File(), m_paths))
            OpenFile(*path);
    };
    view->OnPreview = [this](TUpFileView& v) {
        selectView(v);
        OpenFile(v.File().LocalPath);
    };
    m_views->insertWidget(0, view);
}

void TUpFileManageView::selectView(TUpFileView& view)
{
    for (int i = 0; i < ViewCount(); ++i)
        View(i)->SetSelected(View(i) == &view);
    setFocus();
}

void TUpFileManageView::removeView(TUpFileView& view, bool online)
{
    if (online) {
        // Only an online removal asks first. A refusal, a false result or an EAbort leaves both
        // list and frame as they were.
        if (!ShowConfirm(QStringLiteral("确定要在线上移除该附件吗？")))
            return;
        try {
            if (!RemoveUpFileOnline(view.File()))
                return;
        } catch (const EAbort&) {
            return;
        }
    }
    // The view is inside its own click: it goes once the click is over, and
    // the attachment taken out of the list lives until the view has gone.
    std::shared_ptr<TUpFile> taken(m_list ? m_list->Remove(&view.File()) : nullptr);
    // The empty lambda exists for its capture: the connection holds the file until destroyed is
    // emitted, which comes after the frame's own destructor has used it.
    connect(&view, &QObject::destroyed, this, [taken] {});
    m_views->removeWidget(&view);
    view.hide();
    view.deleteLater();
}

void TUpFileManageView::AddLocalFiles()
{
    if (!m_item || !m_list)
        return;
    QStringList files;
    if (!SelectOpenFiles(files, QString()))
        return;
    // The new frames are added without a rebuild, so the frames already there keep their
    // selection.
    for (TUpFile* file : AddLocalUpFiles(*m_list, files, m_item->ID, m_phase))
        addView(*file);
}
