#pragma once

#include "gather/project/TrpgGatherControl.h"
#include "ui/gather/TProjGatherSelectModel.h"

#include <QDialog>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class TProjGatherSelectFrame;

// "选择区间汇总项目": the tenders of a zone gather and its period range. The
// range starts at the range gathered last; the first time at period 1 to the
// latest period of the tenders ticked, the end following the ticks until the
// user types one. The range is checked on every change: an empty edit, a
// begin before period 1, the end before the begin and a ticked tender whose
// periods all lie before the begin are refused with the reason, and tenders
// that lack the end period are drawn on red and asked about.
class TrpgZoneProjGatherSelectForm : public QDialog
{
public:
    enum State { Valid = 0, EndBeforeBegin = 1, TendersShort = 2, NoPeriod = 3, NoTender = 4 };

    TrpgZoneProjGatherSelectForm(
        std::vector<TGatherListRow> rows, const TGatherSelection& selection, QWidget* parent = nullptr);

    // The edit's number; -1 when it is empty or no number.
    int BeginPhase() const;
    int EndPhase() const;
    void SetPhases(int begin, int end);
    State PhaseState() const { return m_state; }
    // OK by the state: closes when valid; warns when no tender is ticked
    // ("请勾选汇总项目。") or the range is refused, giving the reason; asks
    // when tenders lack the end period. True when closed.
    bool btnOkClick();
    QList<TGatherProjInfo> Selection() const;

    TProjGatherSelectFrame& Frame() const { return *m_frame; }
    QLineEdit& leBeginPhaseIndex() const { return *m_leBegin; }
    QLineEdit& leEndPhaseIndex() const { return *m_leEnd; }
    QLabel& lblPhaseHint() const { return *m_lblPhaseHint; }

private:
    void validate();
    std::pair<QString, QString> periodRefusal() const;
    void followTicks();
    static int numberOf(const QLineEdit& edit);
    void keepInRange(QLineEdit& edit);

    TProjGatherSelectFrame* m_frame;
    QLineEdit* m_leBegin;
    QLineEdit* m_leEnd;
    QLabel* m_lblPhaseHint;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
    State m_state = Valid;
    QString m_refusal; // the reason of state NoPeriod
    QString m_advice; // and what the user can do
    bool m_endFollowsTicks = false;
};
