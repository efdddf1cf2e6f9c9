#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
struct TTenderListRow;

// The period picker of online signing and sketches: the periods whose audit
// is complete, the last one selected.
class TSelectOnlineSignPhaseForm : public QDialog
{
public:
    explicit TSelectOnlineSignPhaseForm(QWidget* parent = nullptr);

    // One entry " 第 k 期数据" per period, less the last while it is still
    // under audit (auditStatus other than -1).
    void FillPhases(int phaseCount, int auditStatus);
    void SetHint(const QString& hint);
    // The chosen period (the entry's position + 1); 0 when none.
    int Phase() const;
    // Closes with OK only when a period is chosen.
    void pbOkClick();

    QLabel* lblHint = nullptr;
    QComboBox* jcbPhase = nullptr;
    QPushButton* pbOk = nullptr;
};

// The picker for the tender's row; true after OK with the chosen period.
bool SelectOnlineSignPhase(int& phase, const TTenderListRow& tender, QWidget* parent = nullptr);
bool SelectSketchPhase(int& phase, const TTenderListRow& tender, QWidget* parent = nullptr);
