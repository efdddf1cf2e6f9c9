#pragma once

#include "ui/reports/TProjectSelectModel.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TMemoryReportManager;

// The tender selection of the reports over several tenders: a single pick
// of the tender to compare with ("请选择原报项目") or a multi pick of tenders
// and folders ("请选择汇总项目") where some modes also give tenders a role.
// The caption tells what is expected; OK says what is missing until it is
// given, and the dialog stays open.
class TProjectSelectForm : public QDialog
{
public:
    // A multi pick starts from the selection; a single pick from the tender
    // picked last (nothing when the list no longer has it).
    TProjectSelectForm(std::vector<TGatherListRow> rows, bool multi, const QList<TSelectProject>& selection,
        int lastPickID, QWidget* parent = nullptr);

    void SetMode(int mode);
    int GetPickedID() const { return m_model.PickedID(); }
    QList<TSelectProject> GetSelection() const { return m_model.Selection(); }

    // A tick of the tree row of the node (as a click on its box does).
    void SetTicked(int id, bool ticked);
    // A click on a role box of a result row (from 0) and role column (from 0).
    void SetResultRole(int row, int column, bool value);
    // What the OK button does: closes with OK when the choice is complete.
    void btnOkClick();

    const TProjectSelectModel& Model() const { return m_model; }
    QTreeWidget& zgSelectProject() const { return *m_zgSelectProject; }
    QTableWidget& zgResult() const { return *m_zgResult; }

private:
    void fillTree();
    void refreshTicks();
    void rebuildResult();
    void applyMode();
    void treeItemChanged(QTreeWidgetItem* item, int column);
    void resultItemChanged(int row, int column);

    TProjectSelectModel m_model;
    QTreeWidget* m_zgSelectProject;
    QTableWidget* m_zgResult;
    QLabel* m_lblResult;
    QPushButton* m_btnOk;
    bool m_updating = false;
};

// Installs the selection as the memory-report manager's dialogs over the
// program's tender list: of the program's manager, or of the one given.
void InstallProjectSelectDialogs();
void InstallProjectSelectDialogs(TMemoryReportManager& manager);
