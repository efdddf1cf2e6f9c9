#pragma once

#include "ui/gather/TProjGatherSelectModel.h"

#include <QWidget>
#include <functional>

class QLabel;
class TKXGrid;

// The tenders of a project gather: the tender list as a tree with a tick per
// folder and tender ("可选项目列表") and the ticked tenders in the order ticked
// with one column per special type of the report ("所选结果"). Ticking a
// folder ticks everything below it; a type goes to one tender at most and a
// tender has one type at most. Tenders short of a zone's end period are
// drawn on red.
class TProjGatherSelectFrame : public QWidget
{
public:
    // Column numbers of the tree grid.
    enum { colSelect = 1, colName = 2, colPhaseCount = 3, colAuditStatus = 4, colCount = 5 };

    explicit TProjGatherSelectFrame(QWidget* parent = nullptr);

    // The tender list, the report's special types (or none) and the tenders
    // picked before, ticked with their types.
    void Load(std::vector<TGatherListRow> rows, const std::optional<QStringList>& types,
        const QList<TGatherProjInfo>& selection);

    // A tick of the tree grid's row (as a click on its box does).
    void SetRowTicked(int row, bool ticked);
    // A click on the type box of a result row.
    void ToggleResultType(int row, int type);
    int ResultRowCount() const;
    QList<TGatherProjInfo> ReadSelection() const { return m_model.ReadSelection(); }
    // Red marks for a zone's end period; true when no tender is marked.
    bool MarkRed(int endPhase);
    void ClearRed();

    TKXGrid& zgSelectProject() const { return *m_zgSelectProject; }
    TKXGrid& zgResult() const { return *m_zgResult; }
    const TProjGatherSelectModel& Model() const { return m_model; }

    // The ticked tenders changed.
    std::function<void()> OnChange;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupTreeGrid();
    void fillTreeGrid();
    void refreshTicks();
    void rebuildResult();
    void refreshTypes();
    void drawName(QPainter& canvas, const QRect& rect, int row, bool& defaultDraw);
    const TGatherListRow* rowAt(int gridRow) const;

    TProjGatherSelectModel m_model;
    QLabel* m_lblProjects;
    QLabel* m_lblResult;
    TKXGrid* m_zgSelectProject;
    TKXGrid* m_zgResult;
    bool m_rewriting = false;
};
