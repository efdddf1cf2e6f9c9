#pragma once

#include "gather/project/TrpgGatherControl.h"
#include "ui/gather/TProjGatherSelectModel.h"

#include <QDialog>

class QPushButton;
class TProjGatherSelectFrame;

// "选择汇总项目": the tenders (and their special types) of a project gather.
class TProjGatherSelectForm : public QDialog
{
public:
    TProjGatherSelectForm(
        std::vector<TGatherListRow> rows, const TGatherSelection& selection, QWidget* parent = nullptr);

    // OK: needs one tender at least ("请勾选汇总项目。" otherwise); true when
    // the dialog closed.
    bool btnOkClick();
    QList<TGatherProjInfo> Selection() const;

    TProjGatherSelectFrame& Frame() const { return *m_frame; }

private:
    TProjGatherSelectFrame* m_frame;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
};
