/*
 * Wraps the selection frame in a fixed-size dialog. The constructor loads the rows and the earlier
 * selection into the frame, and OK closes the dialog only when the frame has a result row. The
 * dialog keeps no copy of the picks, so Selection returns what the frame holds at the time of the
 * call.
 */
#include "ui/gather/TProjGatherSelectForm.h"

#include "platform/UserInteraction.h"
#include "ui/gather/TProjGatherSelectFrame.h"

#include <QPushButton>

TProjGatherSelectForm::TProjGatherSelectForm(
    std::vector<TGatherListRow> rows, const TGatherSelection& selection, QWidget* parent)
    : QDialog(parent)
    , m_frame(new TProjGatherSelectFrame(this))
    , m_btnOk(new QPushButton(QStringLiteral("确 定"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("取 消"), this))
{
    setWindowTitle(QStringLiteral("选择汇总项目"));
    setFixedSize(827, 523);
    m_frame->setObjectName(QStringLiteral("pnlTop"));
    m_frame->setGeometry(0, 0, 827, 480);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setGeometry(640, 488, 80, 26);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setGeometry(735, 488, 80, 26);
    m_frame->Load(std::move(rows), selection.SpecialTypes, selection.Tenders);
    connect(m_btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TProjGatherSelectForm::btnOkClick()
{
    // Result rows are ticked tenders, so a ticked folder without a tender below it still ends in
    // the warning.
    if (m_frame->ResultRowCount() == 0) {
        ShowWarning(QStringLiteral("请勾选汇总项目。"));
        return false;
    }
    accept();
    return true;
}

QList<TGatherProjInfo> TProjGatherSelectForm::Selection() const
{
    return m_frame->ReadSelection();
}
