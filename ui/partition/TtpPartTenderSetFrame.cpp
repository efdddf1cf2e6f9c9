/*
 * Lists the ranges of a partition on the left and shows the one in the current row on the right.
 * Refresh rebuilds the list after a run, and every change of range goes through ShowRow, which
 * fills the range's tables before handing it to the range frame. The set is kept as a pointer and
 * not owned, so it has to stay alive while rows can be chosen. The export works on whichever range
 * and page are showing at that moment.
 */
#include "ui/partition/TtpPartTenderSetFrame.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "gather/partition/TtpExcelExport.h"
#include "gather/partition/TtpPartTenderSet.h"
#include "project/util/FilePickers.h"
#include "ui/common/WaitCursor.h"
#include "ui/panes/PaneSupport.h"
#include "ui/partition/TtpPartTenderFrame.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

TtpPartTenderSetFrame::TtpPartTenderSetFrame(QWidget* parent)
    : QWidget(parent)
    , m_zgPartTendersInfo(new TKXGrid(this))
    , m_tenderFrame(new TtpPartTenderFrame(this))
    , m_actnExportExcel(new QAction(QStringLiteral("导出Excel"), this))
    , m_popup(new QMenu(this))
{
    setObjectName(QStringLiteral("TtpPartTenderSetFrame"));
    TKXGrid& grid = *m_zgPartTendersInfo;
    grid.setObjectName(QStringLiteral("zgPartTendersInfo"));
    SetupPaneGrid(grid, 1);
    grid.SetColCount(2);
    grid.SetRowCount(1);
    grid.SetColWidths(1, 190);
    grid.Cells(1, 0)->SetText(QStringLiteral("标段"));
    // Refusing every cell keeps the list for choosing a row only.
    grid.OnCellCanEdit = [](TKxGridModel*, const QPoint&, bool& allow) { allow = false; };
    grid.OnCurrentChanged = [this](TKxGridModel*, int, int row) { runGuarded([this, row] { ShowRow(row); }); };
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    // The action is brought up to date at the click, because nothing here is told when the range
    // frame changes its page. With nothing to export no menu appears.
    connect(&grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (UpdateExportAction())
            m_popup->popup(m_zgPartTendersInfo->viewport()->mapToGlobal(at));
    });
    m_popup->addAction(m_actnExportExcel);
    connect(m_actnExportExcel, &QAction::triggered, this, [this] { runGuarded([this] { ExportExcel(); }); });

    auto* list = new QWidget(this);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(MakePaneTitle(QStringLiteral(" 标段划分列表"), list));
    listLayout->addWidget(m_zgPartTendersInfo, 1);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(list);
    splitter->addWidget(m_tenderFrame);
    // Extra width goes to the range, while the list keeps about its starting 230.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 230, 870 });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

void TtpPartTenderSetFrame::Refresh(TtpPartTenderSet& set)
{
    // Stored before the grid changes, since a change of the current row leads to ShowRow, which
    // reads the set.
    m_set = &set;
    // The ranges shown before may be gone.
    m_tenderFrame->SetPartTender(nullptr);
    TKXGrid& grid = *m_zgPartTendersInfo;
    grid.SetRowCount(set.GetCount() + 1);
    for (int i = 0; i < set.GetCount(); ++i) {
        const TtpPartTender& range = *set.GetItem(i);
        grid.Cells(0, i + 1)->SetText(QString::number(i + 1));
        grid.Cells(1, i + 1)->SetText(range.BeginPeg() + QLatin1Char('~') + range.EndPeg());
    }
    // Because the range frame was emptied above, the first range counts as new and is filled again
    // even if its address is the same as before. With an empty set ShowRow finds no range and the
    // frame stays empty.
    ShowRow(1);
}

void TtpPartTenderSetFrame::ShowRow(int row)
{
    // Row 0 is the title, so row 3 shows item 2. A row outside the list, or no set yet, gives null
    // and empties the range frame.
    TtpPartTender* range = m_set && row >= 1 && row <= m_set->GetCount() ? m_set->GetItem(row - 1) : nullptr;
    if (range && m_zgPartTendersInfo->GetCurRow() != row)
        m_zgPartTendersInfo->SetCurRow(row); // comes back here through the grid
    // Ends the outer call after SetCurRow has already shown the range through the nested one, and
    // saves a second filling when the same row is chosen again.
    if (range == m_tenderFrame->PartTender())
        return;
    if (range) {
        const WaitCursor wait;
        // Has to run before SetPartTender, which reads the items and totals for the result line
        // straight away. The wait cursor lasts until this block ends.
        range->FillData();
    }
    m_tenderFrame->SetPartTender(range);
}

bool TtpPartTenderSetFrame::UpdateExportAction()
{
    // The page with the crossing items has no export, so there the action is disabled and keeps
    // the caption of the inside items.
    const int page = m_tenderFrame->CurrentPage();
    const bool offered = m_set && m_set->GetCount() > 0 && m_tenderFrame->PartTender()
        && (page == TtpPartTenderFrame::InsidePegs || page == TtpPartTenderFrame::MergedBills);
    m_actnExportExcel->setEnabled(offered);
    m_actnExportExcel->setText(page == TtpPartTenderFrame::MergedBills ? QStringLiteral("导出Excel(范围内清单)")
                                                                       : QStringLiteral("导出Excel(范围内桩号)"));
    return offered;
}

bool TtpPartTenderSetFrame::ExportExcel()
{
    // Checked again here because the action or a caller can get here without the menu. It also
    // guarantees a range for the dereference below.
    if (!UpdateExportAction())
        return false;
    QString file;
    if (!SelectSaveExcelFile(file))
        return false;
    const WaitCursor wait;
    // The crossing page was ruled out above, so whatever is not the merged bills is the inside
    // items.
    const TtpExportPage page = m_tenderFrame->CurrentPage() == TtpPartTenderFrame::MergedBills
        ? TtpExportPage::MergedBills
        : TtpExportPage::InsidePegs;
    // An empty result from the export counts as failure.
    return !ExportRangeToExcel(*m_tenderFrame->PartTender(), page, file).isEmpty();
}
