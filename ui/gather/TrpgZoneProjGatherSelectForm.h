#pragma once

#include "gather/project/TrpgGatherControl.h"
#include "ui/gather/TProjGatherSelectModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TProjGatherSelectFrame;

// "选择区间汇总项目": the tenders of a zone gather and its period range. The
// range is checked on every change: the end before the begin is refused,
// and tenders that lack the end period are drawn on red and asked about.
class TrpgZoneProjGatherSelectForm : public QDialog
{
public:
    enum State { Valid = 0, EndBeforeBegin = 1, TendersShort = 2 };

    TrpgZoneProjGatherSelectForm(
        std::vector<TGatherListRow> rows, const TGatherSelection& selection, QWidget* parent = nullptr);

    // The edit's number; -1 when it is empty or no number.
    int BeginPhase() const;
    int EndPhase() const;
    void SetPhases(int begin, int end);
    State PhaseState() const { return m_state; }
    // OK by the state: closes when valid, warns when the end lies before
    // the begin, asks when tenders lack the end period. True when closed.
    bool btnOkClick();
    QList<TGatherProjInfo> Selection() const;

    TProjGatherSelectFrame& Frame() const { return *m_frame; }
    QLineEdit& leBeginPhaseIndex() const { return *m_leBegin; }
    QLineEdit& leEndPhaseIndex() const { return *m_leEnd; }
    QLabel& lblPhaseHint() const { return *m_lblPhaseHint; }

private:
    void validate();
    static int numberOf(const QLineEdit& edit);
    void keepInRange(QLineEdit& edit);

    TProjGatherSelectFrame* m_frame;
    QLineEdit* m_leBegin;
    QLineEdit* m_leEnd;
    QLabel* m_lblPhaseHint;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
    State m_state = Valid;
};
