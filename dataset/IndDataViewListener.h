#pragma once

#include <QString>

// What a data view tells the grids and trees that show it. Calls are made
// synchronously, in the order the listeners were added.
class IndDataViewListener
{
public:
    // The view is being destroyed: forget it.
    virtual void ClearDataView() = 0;
    // The view was opened or closed.
    virtual void ActiveChanged() = 0;
    // The record list, its order or the columns were rebuilt: redraw everything.
    virtual void RefreshGrid() = 0;
    // The record at row changed; -1: any row may have changed.
    virtual void RecordChanged(int row) = 0;
    // The cells of the column showing that field must be repainted (the
    // lookup results behind them changed).
    virtual void InvalidateColumn(const QString& fieldName) = 0;
    // The view's current row is now row.
    virtual void GotoRecord(int row) = 0;
    // The listener's own current row, offered to other users (the view does
    // not call these two).
    virtual int GetCurRecordIndex() = 0;
    virtual void SetCurRecordIndex(int row) = 0;

protected:
    ~IndDataViewListener() = default;
};
