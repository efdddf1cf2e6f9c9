/*
 * Builds a gather entry from a tender-list row plus the folder names and kind given by the caller;
 * both period indexes stay 0 until a run sets them.
 */
#include "gather/project/TGatherProjInfo.h"

#include "project/manager/TTenderListRow.h"

TGatherProjInfo TGatherProjInfo::FromRow(
    const TTenderListRow& row, const QString& parentName, const QString& topParentName, int projType)
{
    TGatherProjInfo info;
    info.ID = row.ID;
    info.Name = row.Name;
    info.FileName = row.FileName;
    info.ParentName = parentName;
    info.TopParentName = topParentName;
    info.PhaseCount = row.PhaseCount;
    info.AuditStatus = row.AuditStatus;
    info.ProjType = projType;
    return info;
}
