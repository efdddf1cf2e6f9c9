#pragma once

#include <QString>

struct TTenderListRow;

// One tender picked for a project gather: its tender-list ID (-1 when built
// without a row), names, tender file, the period count and audit status of
// its row, and its kind: 0 an ordinary tender, 1 .. n the special type of the
// report it is assigned to.
class TGatherProjInfo
{
public:
    TGatherProjInfo() = default;
    virtual ~TGatherProjInfo() = default;
    TGatherProjInfo(const TGatherProjInfo&) = default;
    TGatherProjInfo& operator=(const TGatherProjInfo&) = default;

    // From a tender's row; parentName and topParentName are the names of its
    // folder and of the topmost folder above it.
    static TGatherProjInfo FromRow(
        const TTenderListRow& row, const QString& parentName, const QString& topParentName, int projType = 0);

    int ID = -1;
    QString Name;
    QString FileName;
    QString ParentName;
    QString TopParentName;
    int PhaseCount = 0;
    int AuditStatus = 0;
    int ProjType = 0;
    // The periods the gather read, set by the run: the range of a zone
    // gather, or the period of a plain one (its begin 0); 0 for none.
    int BeginPhaseIndex = 0;
    int EndPhaseIndex = 0;
};
