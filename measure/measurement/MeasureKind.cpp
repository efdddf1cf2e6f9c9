#include "measure/measurement/MeasureKind.h"

#include "dataset/TndValue.h"
#include "project/records/TStageRecord.h"

QString measureKindName(MeasureKind kind)
{
    switch (kind) {
    case MeasureKind::Deal:
        return QStringLiteral("Deal");
    case MeasureKind::Qc:
        return QStringLiteral("Qc");
    case MeasureKind::Pc:
        return QStringLiteral("Pc");
    }
    return {};
}

StageKindColumns stageKindColumns(const TStageRecord& r, MeasureKind kind)
{
    switch (kind) {
    case MeasureKind::Deal:
        return { r.DealQuantity(), r.DealTotalPrice(), r.DealFlag(), r.DealFormula(), nullptr, nullptr,
            r.EndDealQuantity(), r.EndDealTotalPrice(), nullptr, nullptr, r.PreDealQuantity(), r.PreDealTotalPrice(),
            nullptr, nullptr };
    case MeasureKind::Qc:
        return { r.QcQuantity(), r.QcTotalPrice(), r.QcFlag(), r.QcFormula(), r.QcBGLCode(), r.QcBGLNum(),
            r.EndQcQuantity(), r.EndQcTotalPrice(), r.EndQcBGLCode(), r.EndQcBGLNum(), r.PreQcQuantity(),
            r.PreQcTotalPrice(), r.PreQcBGLCode(), r.PreQcBGLNum() };
    case MeasureKind::Pc:
        return { r.PcQuantity(), r.PcTotalPrice(), r.PcFlag(), r.PcFormula(), r.PcBGLCode(), r.PcBGLNum(),
            r.EndPcQuantity(), r.EndPcTotalPrice(), r.EndPcBGLCode(), r.EndPcBGLNum(), r.PrePcQuantity(),
            r.PrePcTotalPrice(), r.PrePcBGLCode(), r.PrePcBGLNum() };
    }
    return {};
}

QString textOf(const TndValue* value)
{
    return value ? value->AsString() : QString();
}
