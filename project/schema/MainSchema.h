#pragma once

#include "project/schema/TQvFieldDef.h"

// The sixteen tables of a tender's main database, in the order the upgrader
// takes them: Bills, ProjProperties, DealPayment, BGL, BGBills, Staff,
// DealBills, MainDataList, DealPayFinal, ProjectGL, GLPrice, DetailGL,
// OtherMeasureOnce, OtherMeasurePhase, OMPhaseDetail, AttachmentInfo.
// Report work tables ("P_…", "rdp_…") are not among them.
std::span<const TQvTableSchema> mainSchemaTables();
