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

} // namespace

TOtherMeasureFrame::TOtherMeasureFrame(TProjectData& tender, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_pages(new QStackedWidget(this))
    , m_zgPhase(makeGrid(QStringLiteral("zgPhase"), this))
    , m_zgOnce(makeGrid(QStringLiteral("zgOnce"), this))
{
    auto* phaseAdapter = new TPaneGridAdapter<TndGridDBA>(this);
    auto* onceAdapter = new TPaneGridAdapter<TndGridDBA>(this);
    m_phaseAdapter = phaseAdapter;
    m_onceAdapter = onceAdapter;
    setObjectName(QStringLiteral("TOtherMeasureFrame"));
    m_pages->addWidget(m_zgPhase);
    m_pages->addWidget(m_zgOnce);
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
    // A delete of items asks first, naming them; where an item cannot go,
    // the reason is said once and nothing goes.
    if (TOtherMeasurePhaseModule* phase = TOtherMeasurePhaseModule::Of(tender)) {
        TOtherMeasurePhaseData& data = phase->Data();
        m_phaseAdapter->SetDataView(&data.ndvPhase());
        phaseAdapter->DeleteQuestion = [this, &data] {
            return AskDeleteViewRows(*m_zgPhase, *m_phaseAdapter, kItemKind, otherMeasureLabel,
                [&data](const TndDataRecord& item) { return data.DeleteRefusal(item); });
        };
        phaseAdapter->CannotDelete = [this] {
            if (!m_phaseAdapter->HasOption(TndGridDBAOption::aoAllowDelete))
                TellPeriodRefuses(m_tender, QStringLiteral("删除其他计量项"));
        };
    }
    if (TOtherMeasureOnceModule* once = TOtherMeasureOnceModule::Of(tender)) {
        TOtherMeasureOnceData& data = once->Data();
        m_onceAdapter->SetDataView(&data.ndvOnce());
        onceAdapter->DeleteQuestion = [this, &data] {
            return AskDeleteViewRows(*m_zgOnce, *m_onceAdapter, kItemKind, otherMeasureLabel,
                [&data](const TndDataRecord& item) { return data.DeleteRefusal(item); });
        };
        onceAdapter->CannotDelete = [this] {
            if (!m_onceAdapter->HasOption(TndGridDBAOption::aoAllowDelete))
                TellPeriodRefuses(m_tender, QStringLiteral("删除其他计量项"));
        };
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
    PaneColumnOf(m_phaseAdapter->Columns(), "CurTotalPrice").SetReadOnly(m_tender.IsMeasureReadOnly());
    m_phaseAdapter->SetOptions(m_tender.IsPhaseInProgress() ? kAllGridDBAOptions : TndGridDBAOptions());
    m_zgPhase->InvalidateGrid();
}
