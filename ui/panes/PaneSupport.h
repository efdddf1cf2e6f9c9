#pragma once

// What the panes and pages of the work area share: their title strips, the
// columns of their bound grids declared as tables, the double click of a
// grid and the pop-up menu a right click opens.

#include "controls/adapters/TGridDBACore.h"
#include "controls/kit/actions/IGridDBAAction.h"
#include "ui/common/DeleteQuestions.h"

#include <QMenu>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <initializer_list>

class QWidget;
class TKXGrid;
class TProjectData;
class TVokGradLabel;
class TndDataRecord;
class TndCustomGridDBA;
class TndGridColumn;
class TndGridColumnList;

// A title strip with the pane's caption (" 变更令"), 20 pixels high.
TVokGradLabel* MakePaneTitle(const QString& caption, QWidget* parent);

// One column of a bound grid. A width of 0 keeps the adapter's default; a
// caption with "|" stacks over header rows, across names the columns the
// first part spans.
struct PaneColumn {
    const char* field;
    const char* caption;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool readOnly = false;
    const char* across = nullptr;
};

// Appends the columns to an adapter's list, in order.
void AddPaneColumns(TndGridColumnList& list, std::initializer_list<PaneColumn> columns);
// The column of a field; raises EQmError when the pane has no such column
// (a programming error).
TndGridColumn& PaneColumnOf(const TndGridColumnList& list, const char* field);
// Makes each listed column read-only or editable.
void SetColumnsReadOnly(TndGridColumnList& list, std::initializer_list<const char*> fields, bool readOnly);

// A grid as the panes show it: one fixed column with row numbers and the
// given number of fixed rows.
void SetupPaneGrid(TKXGrid& grid, int fixedRows);

// Runs work (guarded) on a double click of the left button on the grid.
void OnGridDoubleClick(TKXGrid& grid, std::function<void()> work);

// A grid adapter whose "插入" (tool bar, menu, Insert key, Ctrl+Insert),
// question before a delete and check before a move ("上移", "下移", Ctrl+Up,
// Ctrl+Down) the pane decides: the insert hook, when set, replaces the
// adapter's own insert; without a question a delete goes ahead; while the
// adapter cannot delete, CannotDelete says why (nothing without it); a move
// check that answers false (having said why) keeps the rows where they are.
template <class Adapter> class TPaneGridAdapter final : public Adapter, public IGridDeleteQuestion
{
public:
    using Adapter::Adapter;

    std::function<bool()> InsertHook;
    std::function<bool()> DeleteQuestion;
    std::function<void()> CannotDelete;
    std::function<bool()> MoveCheck;
    // Whether the current row holds a record; unset: always. Where it does
    // not (the empty row below the last record) 删除 and the moves are
    // greyed: there they would do nothing.
    std::function<bool()> RowHoldsRecord;

    bool CanDelete() override { return rowHoldsRecord() && Adapter::CanDelete(); }
    bool CanUpMove() override { return rowHoldsRecord() && Adapter::CanUpMove(); }
    bool CanDownMove() override { return rowHoldsRecord() && Adapter::CanDownMove(); }
    bool Insert() override { return InsertHook ? InsertHook() : Adapter::Insert(); }
    bool AskDelete() override { return !DeleteQuestion || DeleteQuestion(); }
    void TellCannotDelete() override
    {
        if (CannotDelete)
            CannotDelete();
    }
    bool UpMove() override { return moveAllowed() && Adapter::UpMove(); }
    bool DownMove() override { return moveAllowed() && Adapter::DownMove(); }

private:
    bool moveAllowed() const { return !MoveCheck || MoveCheck(); }
    bool rowHoldsRecord() const { return !RowHoldsRecord || RowHoldsRecord(); }
};

// The records of the rows a grid bound to a data view has selected, top to
// bottom (rows without a record left out).
QList<TndDataRecord*> SelectedViewRecords(const TKXGrid& grid, const TndCustomGridDBA& adapter);

// The question of a page whose rows are items of a data view (kind names
// them, label gives each its name): the selected rows the data would refuse
// (refusal, when given) are said once with TellDeleteRefused; otherwise the
// user confirms the named rows. True when the delete may go.
bool AskDeleteViewRows(const TKXGrid& grid, const TndCustomGridDBA& adapter, const QString& kind,
    const std::function<QString(const TndDataRecord&)>& label,
    const std::function<QString(const TndDataRecord&)>& refusal = {});

// Says why the viewed period takes no such change (what: "删除其他计量项"):
// an earlier period is viewed, no period exists yet, or the period is past
// the round that may change it (approved; with draftOnly, submitted).
void TellPeriodRefuses(TProjectData& tender, const QString& what, bool draftOnly = false);

// While the adapter takes no deletes (the viewed period keeps its rows), a
// delete says why with TellPeriodRefuses instead of asking.
template <class Adapter>
void TellPeriodRefusesDeletes(
    TPaneGridAdapter<Adapter>& adapter, TProjectData& tender, const QString& what, bool draftOnly = false)
{
    adapter.CannotDelete = [&adapter, &tender, what, draftOnly] {
        if (!adapter.HasOption(TndGridDBAOption::aoAllowDelete))
            TellPeriodRefuses(tender, what, draftOnly);
    };
}

// A pop-up menu of a grid, opened by the right button. Before it shows, the
// pane's update hook runs so that captions, visibility and enabling follow
// its actions.
class TPanePopup : public QMenu
{
public:
    TPanePopup(TKXGrid& grid, QWidget* parent);

    // Run each time before the menu shows.
    std::function<void()> OnPopup;
    // Runs the update hook as the menu would before showing.
    void Prepare();
};
