/*
 * Shows one grid row for each audit position of a template, with a combo box of approvers
 * preselected from the stored choice. The tender constructor looks up the databases and hands over
 * to the other one, which lays out the dialog and calls build to fill the grid. Choices reads the
 * combo boxes back in row order, and SaveSelections writes that list. OK only closes the dialog
 * with acceptance; storing takes a separate call of SaveSelections.
 */
#include "ui/reports/TAuditSelctForm.h"

#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "reports/TAuditSelections.h"
#include "reports/TInteractInfo.h"
#include "reports/TTemplateNode.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// A tender without phases gives null, and SaveSelections then writes to the main database only.
SqlDatabase* phaseDatabaseOf(TProjectData& tender)
{
    return tender.PhaseCount() > 0 ? &tender.PhaseData().GetConnection() : nullptr;
}

} // namespace

TAuditSelctForm::TAuditSelctForm(TProjectData& tender, const TTemplateNode& node, QWidget* parent)
    : TAuditSelctForm(tender.GetConnection(), phaseDatabaseOf(tender), tender.Checkers(), node, parent)
{
}

// The databases, the approvers and the node are held by reference or pointer, so they must outlive
// the dialog.
TAuditSelctForm::TAuditSelctForm(
    SqlDatabase& mainDb, SqlDatabase* phaseDb, const TCheckers& checkers, const TTemplateNode& node, QWidget* parent)
    : QDialog(parent)
    , m_mainDb(mainDb)
    , m_phaseDb(phaseDb)
    , m_checkers(checkers)
    , m_node(node)
    , m_grid(new QTableWidget)
{
    setWindowTitle(QStringLiteral("请选择所需的审核人意见"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    build();
    resize(400, 300);
}

void TAuditSelctForm::build()
{
    // A node without InteractInfo has no positions, which leaves the grid without rows.
    const QStringList positions = m_node.InteractInfo ? m_node.InteractInfo->AuditPositions : QStringList();
    const QStringList approvers = ApproverItems(m_checkers);
    // The number of positions is passed along because the loop below reads stored[r] for every row
    // and needs a list at least that long.
    const QList<int> stored
        = LoadAuditSelections(m_mainDb, m_node.InteractType, m_node.InteractSubType, int(positions.size()));
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({ QStringLiteral("需选择信息"), QStringLiteral("审核人") });
    m_grid->setColumnWidth(0, 150);
    m_grid->setColumnWidth(1, 200);
    m_grid->verticalHeader()->hide();
    m_grid->setRowCount(int(positions.size()));
    for (int r = 0; r < positions.size(); ++r) {
        auto* position = new QTableWidgetItem(positions[r]);
        position->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(r, 0, position);
        auto* combo = new QComboBox;
        combo->addItems(approvers);
        // An index no longer in the list shows no approver.
        combo->setCurrentIndex(stored[r] >= 0 && stored[r] < approvers.size() ? stored[r] : -1);
        m_grid->setCellWidget(r, 1, combo);
    }
}

QList<int> TAuditSelctForm::Choices() const
{
    QList<int> choices;
    // The cast holds because build puts a combo box into column 1 of every row.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        choices.append(static_cast<QComboBox*>(m_grid->cellWidget(r, 1))->currentIndex());
    return choices;
}

void TAuditSelctForm::SetChoice(int position, int approver)
{
    // A position outside the grid has no cell widget, so the call then changes nothing.
    if (auto* combo = static_cast<QComboBox*>(m_grid->cellWidget(position, 1)))
        combo->setCurrentIndex(approver);
}

void TAuditSelctForm::SaveSelections()
{
    // Read once, so both tables receive the same choice.
    const QList<int> choices = Choices();
    SaveAuditSelections(
        m_mainDb, QStringLiteral("P_ReportData"), m_node.InteractType, m_node.InteractSubType, choices, m_checkers);
    if (m_phaseDb)
        SaveAuditSelections(
            *m_phaseDb, QStringLiteral("ReportData"), m_node.InteractType, m_node.InteractSubType, choices, m_checkers);
}
