#pragma once

// The column names of the material tables (ProjectGL, GLPrice, DetailGL)
// that the material modules read and write, and the names of the stage
// columns of GLPrice. Only these names are ever pasted into statements.

#include "platform/QmError.h"

#include <QString>

namespace MaterialColumns
{

inline const QString kID = QStringLiteral("ID");
inline const QString kCode = QStringLiteral("Code");
inline const QString kName = QStringLiteral("Name");
inline const QString kGLID = QStringLiteral("GLID");
inline const QString kBillsID = QStringLiteral("BillsID");
inline const QString kQuantity = QStringLiteral("Quantity");

// The prices and used quantities of a material in one period (besides
// InfoDate), in GLPrice and ProjectGL alike.
inline constexpr const char* kPhasePriceColumns[] = { "InfoPrice", "DeltaPrice", "ValidDeltaPrice", "UsedQuantity",
    "UsedTotalPrice", "PreUsedQuantity", "PreUsedTotalPrice" };

// The adjustment and analysis accumulated before the period.
inline constexpr const char* kPreviousColumns[] = { "PM_PreQuantity", "PM_PreTotalPrice", "PrePAL_UsedQuantity",
    "PrePAL_UsedTotalPrice", "PrePAL_DeltaPrice", "PrePAL_Total" };

// The adjustment and analysis of one audit stage; GLPrice holds them per
// stage (name + stage number) and for the latest stage written (name + "_F").
inline constexpr const char* kStageColumns[]
    = { "PM_Quantity", "PM_TotalPrice", "PAL_UsedQuantity", "PAL_UsedTotalPrice", "PAL_DeltaPrice", "PAL_Total" };

// GLPrice has stage columns for the stages 0 to 14.
inline constexpr int kMaxStage = 14;

// The column of a stage: "PM_Quantity" and 2 give "PM_Quantity2".
inline QString StageColumn(const QString& column, int stage)
{
    if (stage < 0 || stage > kMaxStage)
        throw EQmError(QStringLiteral("审核次数超出调差工料所能记录的范围。"),
            QStringLiteral("GLPrice has no columns of stage %1").arg(stage));
    return column + QString::number(stage);
}

inline QString FinalColumn(const QString& column)
{
    return column + QStringLiteral("_F");
}

} // namespace MaterialColumns
