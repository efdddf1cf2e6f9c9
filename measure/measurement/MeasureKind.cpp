/*
 * Maps a kind of measurement to the stage columns that hold it, so a rule can be written once and
 * run for each kind. One lookup gives a record's values as pointers, one gives the current
 * columns' names in the stage table, and one picks a single amount by period. The pointers belong
 * to the record passed in, so a write through them changes that record. No state is kept here.
 */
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
    case MeasureKind::Gather:
        return QStringLiteral("Gather");
    }
    return {};
}

// The braces fill StageKindColumns by position, so each list must follow the order of its fields:
// four current values, the two change-order lists, four End values, four Pre values. Since all are
// TndValue*, a swapped pair would still compile.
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
    case MeasureKind::Gather:
        return { r.GatherQuantity(), r.GatherTotalPrice(), nullptr, nullptr, nullptr, nullptr, r.EndGatherQuantity(),
            r.EndGatherTotalPrice(), nullptr, nullptr, r.PreGatherQuantity(), r.PreGatherTotalPrice(), nullptr,
            nullptr };
    }
    // Reached only with a value outside the enum; every pointer is then nullptr, which floatOf and
    // updateFloat accept.
    return {};
}

StageKindColumnNames stageKindColumnNames(MeasureKind kind)
{
    using C = TStageRecord::Column;
    const auto name = [](C column) { return TStageRecord::ColumnName(column); };
    switch (kind) {
    case MeasureKind::Deal:
        return { name(C::DealQuantity), name(C::DealTotalPrice), name(C::DealFlag), name(C::DealFormula) };
    case MeasureKind::Qc:
        return { name(C::QcQuantity), name(C::QcTotalPrice), name(C::QcFlag), name(C::QcFormula) };
    case MeasureKind::Pc:
        return { name(C::PcQuantity), name(C::PcTotalPrice), name(C::PcFlag), name(C::PcFormula) };
    case MeasureKind::Gather:
        return { name(C::GatherQuantity), name(C::GatherTotalPrice), {}, {} };
    }
    return {};
}

TndValue* stageAmountColumn(const TStageRecord& r, StagePeriod period, MeasureKind kind)
{
    // Current is what remains when both tests fail: for Qc, End gives EndQcTotalPrice, Pre gives
    // PreQcTotalPrice and Current gives QcTotalPrice.
    const bool end = period == StagePeriod::End;
    const bool pre = period == StagePeriod::Pre;
    switch (kind) {
    case MeasureKind::Deal:
        return end ? r.EndDealTotalPrice() : pre ? r.PreDealTotalPrice() : r.DealTotalPrice();
    case MeasureKind::Qc:
        return end ? r.EndQcTotalPrice() : pre ? r.PreQcTotalPrice() : r.QcTotalPrice();
    case MeasureKind::Pc:
        return end ? r.EndPcTotalPrice() : pre ? r.PrePcTotalPrice() : r.PcTotalPrice();
    case MeasureKind::Gather:
        return end ? r.EndGatherTotalPrice() : pre ? r.PreGatherTotalPrice() : r.GatherTotalPrice();
    }
    return nullptr;
}

QString textOf(const TndValue* value)
{
    // A column the kind does not have, such as bglCode for Deal, reads as empty text, so callers
    // need not test the pointer.
    return value ? value->AsString() : QString();
}
