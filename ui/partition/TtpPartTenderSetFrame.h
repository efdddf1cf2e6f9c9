#pragma once

#include <QWidget>

class QAction;
class QMenu;
class TKXGrid;
class TtpPartTenderFrame;
class TtpPartTenderSet;

// The partition: one row per range ("K0+000~K8+300") and the range of the
// current row below, with the Excel export of its inside items or merged
// bills on the grid's right click.
class TtpPartTenderSetFrame : public QWidget
{
public:
    explicit TtpPartTenderSetFrame(QWidget* parent = nullptr);

    // After a run: the rows of the ranges and the first range (or nothing).
    void Refresh(TtpPartTenderSet& set);
    // Shows the range of that row (1-based, after the title row).
    void ShowRow(int row);

    // Whether the export is offered: a range is shown on a page that can be
    // exported. The action's caption follows the page.
    bool UpdateExportAction();
    // "导出Excel": asks for a file, then writes the page. False when
    // cancelled or not offered.
    bool ExportExcel();

    TKXGrid& Grid() const { return *m_zgPartTendersInfo; }
    TtpPartTenderFrame& TenderFrame() const { return *m_tenderFrame; }
    QAction* ExportAction() const { return m_actnExportExcel; }

private:
    TtpPartTenderSet* m_set = nullptr;
    TKXGrid* m_zgPartTendersInfo;
    TtpPartTenderFrame* m_tenderFrame;
    QAction* m_actnExportExcel;
    QMenu* m_popup;
};
