/*
 * Gives the panes common building blocks for their grids: titles, columns, basic set-up, double
 * clicks, selections, questions before a delete and pop-up menus. Columns must be added before
 * they are looked up or made read-only, since an unknown field raises an error. AskDeleteViewRows
 * builds on SelectedViewRecords, which turns the grid's selection into records of the adapter's
 * view.
 */
#include "ui/panes/PaneSupport.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "dataset/TndDataView.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/tender/TProjectData.h"

#include <QEvent>
#include <QMouseEvent>

namespace
{

// Watches a grid's viewport for left double clicks.
class DoubleClickFilter : public QObject
{
public:
    DoubleClickFilter(QObject* parent, std::function<void()> work)
        : QObject(parent)
        , m_work(std::move(work))
    {
    }

protected:
    // The event is passed on after the work, so the grid still gets the double click itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            runGuarded(m_work);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_work;
};

} // namespace

TVokGradLabel* MakePaneTitle(const QString& caption, QWidget* parent)
{
    auto* title = new TVokGradLabel(parent);
    title->setText(caption);
    title->setFixedHeight(20);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    return title;
}

void AddPaneColumns(TndGridColumnList& list, std::initializer_list<PaneColumn> columns)
{
    list.BeginUpdate();
    for (const PaneColumn& spec : columns) {
        TndGridColumn* column = list.Add();
        column->SetFieldName(QString::fromUtf8(spec.field));
        column->Title().SetCaption(QString::fromUtf8(spec.caption));
        // A null across leaves the caption's span, and a width of 0 or less the column's width, as
        // Add made them.
        if (spec.across)
            column->Title().SetCaptionAcrossCols(QString::fromUtf8(spec.across));
        if (spec.width > 0)
            column->SetWidth(spec.width);
        column->SetAlignment(spec.alignment);
        column->SetReadOnly(spec.readOnly);
    }
    list.EndUpdate();
}

TndGridColumn& PaneColumnOf(const TndGridColumnList& list, const char* field)
{
    TndGridColumn* column = list.FindColumn(QString::fromUtf8(field));
    if (!column)
        throw EQmError(QStringLiteral("表格没有列 %1").arg(QString::fromUtf8(field)));
    return *column;
}

void SetColumnsReadOnly(TndGridColumnList& list, std::initializer_list<const char*> fields, bool readOnly)
{
    for (const char* field : fields)
        PaneColumnOf(list, field).SetReadOnly(readOnly);
}

void SetupPaneGrid(TKXGrid& grid, int fixedRows)
{
    grid.SetFixedColCount(1);
    grid.SetFixedRowCount(fixedRows);
    grid.SetColWidths(0, 25);
    grid.SetOptions(grid.Options() | TGridOption::goFixedColShowNo | TGridOption::goRangeSelect
        | TGridOption::goColSizing | TGridOption::goAlwaysShowSelection);
}

void OnGridDoubleClick(TKXGrid& grid, std::function<void()> work)
{
    // Mouse events arrive at the viewport, not at the grid itself. The grid owns the filter and
    // deletes it with itself; a second call adds another filter beside the first.
    grid.viewport()->installEventFilter(new DoubleClickFilter(&grid, std::move(work)));
}

QList<TndDataRecord*> SelectedViewRecords(const TKXGrid& grid, const TndCustomGridDBA& adapter)
{
    QList<TndDataRecord*> records;
    const TndDataView* view = adapter.DataView();
    if (!view || !adapter.GetActive())
        return records;
    const TGridRect bounds = grid.Selection().GetBounds();
    // Bottom is taken as one past the last row. With 2 fixed rows, Top 2 and Bottom 5 give the
    // records 0, 1 and 2; header rows and rows past the last record fall out.
    for (int row = bounds.Top; row < bounds.Bottom; ++row) {
        const int index = row - grid.FixedRowCount();
        if (index >= 0 && index < view->RecordCount())
            records << view->Records(index);
    }
    return records;
}

bool AskDeleteViewRows(const TKXGrid& grid, const TndCustomGridDBA& adapter, const QString& kind,
    const std::function<QString(const TndDataRecord&)>& label,
    const std::function<QString(const TndDataRecord&)>& refusal)
{
    const QList<TndDataRecord*> records = SelectedViewRecords(grid, adapter);
    // With no record to name nothing is asked, and the answer lets the delete go on.
    if (records.isEmpty())
        return true;
    QStringList names;
    QStringList refusals;
    for (const TndDataRecord* record : records) {
        // Without a refusal function no record is refused. Reasons are gathered over the whole
        // selection, so they are told before any question is asked.
        if (const QString reason = refusal ? refusal(*record) : QString(); !reason.isEmpty())
            refusals << reason;
        names << label(*record);
    }
    if (TellDeleteRefused(refusals, records.size()))
        return false;
    return AskDeleteRows(kind, names);
}

void TellPeriodRefuses(TProjectData& tender, const QString& what, bool draftOnly)
{
    // The caller has already decided to refuse: each path shows a message. The first reason that
    // holds wins, so draftOnly only chooses the words for a period that is not history.
    if (!tender.HasPhase())
        ShowInfo(QStringLiteral("尚未开始计量，不能%1。").arg(what));
    else if (tender.IsHistoryPhase())
        ShowInfo(QStringLiteral("当前查看的是历史期数据，不能%1，请切换至最新一期。").arg(what));
    else if (draftOnly)
        ShowInfo(QStringLiteral("本期计量已上报，不能%1。").arg(what));
    else
        ShowInfo(QStringLiteral("本期计量已批复，不能%1。").arg(what));
}

TPanePopup::TPanePopup(TKXGrid& grid, QWidget* parent)
    : QMenu(parent)
{
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, hence the mapping through the
    // viewport.
    connect(&grid, &QWidget::customContextMenuRequested, this,
        [this, &grid](const QPoint& at) { popup(grid.viewport()->mapToGlobal(at)); });
    connect(this, &QMenu::aboutToShow, this, [this] { Prepare(); });
}

void TPanePopup::Prepare()
{
    // OnPopup may be unset, and calling an empty std::function would throw.
    if (OnPopup)
        runGuarded(OnPopup);
}
