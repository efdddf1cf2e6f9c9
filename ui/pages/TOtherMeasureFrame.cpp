/*
 * Builds a page of two grids in a stacked widget, one for items measured by period and one for
 * items measured once, with a tab button for each. The constructor ties each grid to its own
 * adapter and gives it columns, then binds data and a delete question if the tender has the
 * matching module. RefreshPhaseState later changes the editing rights of the period grid only. It
 * finds its column by field name, so the columns must exist before its first call.
 */
#include "ui/pages/TOtherMeasureFrame.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "measure/othermeasure/OtherMeasureText.h"
#include "measure/othermeasure/TOtherMeasureModules.h"
#include "measure/othermeasure/TOtherMeasureOnceData.h"
#include "measure/othermeasure/TOtherMeasurePhaseData.h"
#include "project/tender/TProjectData.h"
#include "ui/common/TabbedPages.h"
#include "ui/panes/PaneSupport.h"

#include <QStackedWidget>
#include <QToolButton>

namespace
{

const QString kItemKind = QStringLiteral("其他计量项");

TKXGrid* makeGrid(const QString& name, QWidget* parent)
{
    auto* grid = new TKXGrid(parent);
    grid->setObjectName(name);
    SetupPaneGrid(*grid, 1);
    return grid;
}

// A delete of items asks first, naming them; where an item cannot go, the
// reason is said once and nothing goes. In a period that takes no deletes
// the grid says why.
template <class ItemsData>
void askBeforeDeletes(TPaneGridAdapter<TndGridDBA>& adapter, TKXGrid& grid, ItemsData& data, TProjectData& tender)
{
    // The closure keeps references, so the data must outlive any delete made on the grid.
    // DeleteRefusal is asked for single records and supplies the reason why an item has to stay.
    adapter.DeleteQuestion = [&adapter, &grid, &data] {
        return AskDeleteViewRows(grid, adapter, kItemKind, otherMeasureLabel,
            [&data](const TndDataRecord& item) { return data.DeleteRefusal(item); });
    };
    TellPeriodRefusesDeletes(adapter, tender, QStringLiteral("删除其他计量项"));
}

} // namespace

TOtherMeasureFrame::TOtherMeasureFrame(TProjectData& tender, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_pages(new QStackedWidget(this))
    , m_zgPhase(makeGrid(QStringLiteral("zgPhase"), this))
    , m_zgOnce(makeGrid(QStringLiteral("zgOnce"), this))
{
    // The local pointers keep the TPaneGridAdapter type that askBeforeDeletes needs, while the
    // members hold only the base type.
    auto* phaseAdapter = new TPaneGridAdapter<TndGridDBA>(this);
    auto* onceAdapter = new TPaneGridAdapter<TndGridDBA>(this);
    m_phaseAdapter = phaseAdapter;
    m_onceAdapter = onceAdapter;
    setObjectName(QStringLiteral("TOtherMeasureFrame"));
    m_pages->addWidget(m_zgPhase);
    m_pages->addWidget(m_zgOnce);
    // The captions follow the order in which the pages were added, and there are two of them to
    // match m_tabs, which ShowPage reads afterwards.
    LayOutTabbedPages(*this, *m_pages, { QStringLiteral(" 分期计量"), QStringLiteral("   全额计量   ") }, m_tabs);

    m_phaseAdapter->SetExtendRowCount(3);
    m_phaseAdapter->SetGrid(m_zgPhase);
    AddPaneColumns(m_phaseAdapter->Columns(),
        {
            { "Code", "编号" },
            { "Name", "名称", 260 },
            { "MType", "类型", 80 },
            { "TotalPrice", "台账金额", 85, Qt::AlignRight },
            { "PreTotalPrice", "截止上期金额", 85, Qt::AlignRight, true },
            { "CurTotalPrice", "本期金额", 85, Qt::AlignRight },
            { "EndTotalPrice", "截止本期金额", 85, Qt::AlignRight, true },
            { "AddTotalPrice", "累计金额", 85, Qt::AlignRight, true },
            { "MemoStr", "备注", 130 },
        });
    m_onceAdapter->SetExtendRowCount(3);
    m_onceAdapter->SetGrid(m_zgOnce);
    AddPaneColumns(m_onceAdapter->Columns(),
        {
            { "Code", "编号" },
            { "Name", "名称", 260 },
            { "MType", "类型", 80 },
            { "TotalPrice", "金额", 80, Qt::AlignRight },
            { "OmDateTime", "日期" },
            { "MemoStr", "备注", 130 },
        });
    // A tender without this module leaves the grid with its columns but without a data view or a
    // delete question.
    if (TOtherMeasurePhaseModule* phase = TOtherMeasurePhaseModule::Of(tender)) {
        TOtherMeasurePhaseData& data = phase->Data();
        m_phaseAdapter->SetDataView(&data.ndvPhase());
        askBeforeDeletes(*phaseAdapter, *m_zgPhase, data, tender);
    }
    if (TOtherMeasureOnceModule* once = TOtherMeasureOnceModule::Of(tender)) {
        TOtherMeasureOnceData& data = once->Data();
        m_onceAdapter->SetDataView(&data.ndvOnce());
        askBeforeDeletes(*onceAdapter, *m_zgOnce, data, tender);
    }
    m_zgPhase->SetRowHeights(0, 25);
    m_zgOnce->SetRowHeights(0, 25);
    ShowPage(0);
    RefreshPhaseState();
}

TOtherMeasureFrame::~TOtherMeasureFrame() = default;

void TOtherMeasureFrame::ShowPage(int page)
{
    ShowTabbedPage(*m_pages, m_tabs, page);
}

int TOtherMeasureFrame::CurrentPage() const
{
    return m_pages->currentIndex();
}

void TOtherMeasureFrame::RefreshPhaseState()
{
    // The name must match the one in the constructor's column table. The other amounts marked
    // read-only there are not touched.
    PaneColumnOf(m_phaseAdapter->Columns(), "CurTotalPrice").SetReadOnly(m_tender.IsMeasureReadOnly());
    // This is a separate test from the read-only one above: outside a period in progress the
    // adapter gets an empty option set.
    m_phaseAdapter->SetOptions(m_tender.IsPhaseInProgress() ? kAllGridDBAOptions : TndGridDBAOptions());
    m_zgPhase->InvalidateGrid();
}
