#pragma once

#include "project/records/TMeasureBaseRecord.h"

class TProjectGLRecord;

// The columns, in declaration order.
// clang-format off
#define QM_DETAIL_GL_RECORD_COLUMNS(X) \
    X(ID) X(BillsID) X(GLID) X(Code) X(Quantity) X(CreatePhaseID) X(LastBillsQuantity) X(LockedPhaseID)
// clang-format on

// The quantity of one material in one bill (table DetailGL).
// Every column's value is reachable through its accessor (nullptr when the
// data set has no such column).
class TDetailGLRecord : public TMeasureBaseRecord
{
    QM_RECORD_COLUMNS(QM_DETAIL_GL_RECORD_COLUMNS)

public:
    explicit TDetailGLRecord(TndDataSet* dataSet)
        : TMeasureBaseRecord(dataSet)
    {
    }

    // The record of this row's material (the material whose ID is GLID),
    // set by the price adjustment; not stored.
    TProjectGLRecord* Material() const { return m_material; }
    void SetMaterial(TProjectGLRecord* material) { m_material = material; }

protected:
    void AfterInitValues() override;

private:
    TProjectGLRecord* m_material = nullptr;
};
