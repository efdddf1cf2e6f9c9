#pragma once

#include <QString>
#include <memory>

class SqlDatabase;
class TProjectData;
class TRecordSet;

// The signers of a tender (table Staff of Main.dat): for every period and
// stage (0 the contractor's report, n the n-th audit round) a company, a role
// and a person, whether the row is in use (Enable) and whether it may no
// longer be edited (Locked). A period gets the ten rows of stages 0 to 9 when
// it begins; a round beyond them gets its row when it is added. The tender's
// AuditCompany is taken from the signer of the current stage.
//
// cdsStaff holds the rows in (PhaseID, StageID) order; cdsStaffView, a second
// cursor over the same rows, is what windows show (filtered by period, the
// stage shown as "原报" or "n审"); cdsStaffUpdate serves look-ups while
// cdsStaff is being edited.
class TStaffData
{
public:
    explicit TStaffData(TProjectData& tender);
    ~TStaffData();
    TStaffData(const TStaffData&) = delete;
    TStaffData& operator=(const TStaffData&) = delete;

    TRecordSet& cdsStaff() const { return *m_staff; }
    TRecordSet& cdsStaffView() const { return *m_view; }
    TRecordSet& cdsStaffUpdate() const { return *m_update; }

    void Open(SqlDatabase& connection);
    // Posts pending edits, then writes every change in one transaction; a
    // row that fails fails the whole save with its error (EDatabaseError),
    // leaving the table and the rows as they were.
    void Save();
    void Close();
    bool IsOpen() const;

    // The view shows the rows of one period.
    void FilterByPhase(int period);
    // Appends (period, 0 .. 9): not locked, only stage 0 enabled, texts empty.
    void AddPhaseRows(int period);
    // The rows of the new last period, the report's signer taken from the
    // period before.
    void ResetForNewPhase();
    // When the row (period, stage) exists: it takes company, role and name of
    // (period - 1, stage) when that exists, and is enabled.
    void CopySignerFromPreviousPhase(int period, int stage);
    // The signer of a new audit round of the viewed period; a round beyond
    // the period's rows gets its row first.
    void CopySignerForNewAudit();
    // Locks the row of the current stage (PhaseCount, AuditStatus).
    void LockCurrentSigner();
    // Locks every row of the viewed period.
    void LockPhaseSigners();
    // The company of the current stage's signer; empty when there is none
    // (also after the final approval, AuditStatus -1).
    QString GetAuditCompany() const;

    // The text of a stage as the view shows it: "原报", "n审", or nothing.
    static QString StageText(int stage);
    // The round of a period's figures as the heads of the forms name it:
    // "原报" for the contractor's report, "第n审" for the n-th audit round
    // followed by its signer's company in "（…）" when the row has one.
    QString RoundText(int period, int stage) const;

private:
    bool locate(TRecordSet& set, int period, int stage) const;
    void appendRow(int period, int stage, bool enabled);

    TProjectData& m_tender;
    std::unique_ptr<TRecordSet> m_staff;
    std::unique_ptr<TRecordSet> m_view;
    std::unique_ptr<TRecordSet> m_update;
    bool m_cloned = false;
};
