#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QTableWidget;
class SqlDatabase;
class TCheckers;
class TProjectData;
class TTemplateNode;

// "请选择所需的审核人意见": the user gives each audit position of a template
// one of the tender's approvers; the choice is stored for the template's
// queries (P_ReportData of the main database, ReportData of the period's).
class TAuditSelctForm : public QDialog
{
public:
    TAuditSelctForm(TProjectData& tender, const TTemplateNode& node, QWidget* parent = nullptr);
    // Over given databases and approvers (the period database may be none).
    TAuditSelctForm(SqlDatabase& mainDb, SqlDatabase* phaseDb, const TCheckers& checkers, const TTemplateNode& node,
        QWidget* parent = nullptr);

    // The approver index of each position (-1: none).
    QList<int> Choices() const;
    void SetChoice(int position, int approver);
    // Writes the choice into both tables.
    void SaveSelections();

    QTableWidget& zgAuditSelect() const { return *m_grid; }

private:
    void build();

    SqlDatabase& m_mainDb;
    SqlDatabase* m_phaseDb;
    const TCheckers& m_checkers;
    const TTemplateNode& m_node;
    QTableWidget* m_grid;
};
