#pragma once

#include "project/records/TMeasureBaseRecord.h"

// The columns, in declaration order.
// clang-format off
#define QM_BILLS_RECORD_COLUMNS(X) \
    X(ID) X(ParentID) X(NextSiblingID) X(SerialNo) X(IsLeaf) X(LeafXmjParentID) X(XiangCode) X(MuCode) \
    X(JieCode) X(XimuCode) X(IndexCode) X(ChapterParentID) X(NodeLevel) X(B_CodeChapter) X(Code) X(B_Code) \
    X(Name) X(Units) X(Alias) X(Price) X(NewPrice) X(OrgQuantity) X(OrgTotalPrice) X(MisQuantity) \
    X(MisTotalPrice) X(OthQuantity) X(OthTotalPrice) X(Quantity) X(TotalPrice) X(CalcType) X(AddDealQuantity) \
    X(AddDealTotalPrice) X(AddQcQuantity) X(AddQcTotalPrice) X(AddQcBGLCode) X(AddQcBGLNum) X(AddPcQuantity) \
    X(AddPcTotalPrice) X(AddPcBGLCode) X(AddPcBGLNum) X(AddGatherQuantity) X(AddGatherTotalPrice) \
    X(LockedLevel) X(LockedInfo) X(LockedNewPrice) X(CreatePhaseID) X(IsMeasureAdd) X(IsGatherZJJL) X(Peg) \
    X(DrawingCode) X(MemoStr) X(ApprovalCode) X(DgnQuantity1) X(DgnQuantity2) X(DgnPrice) X(DealDgnQuantity1) \
    X(DealDgnQuantity2) X(CDgnQuantity1) X(CDgnQuantity2) X(AddDgnPrice) X(HasBookMark) X(MarkMemo) \
    X(PM_AddTotalPrice) X(DealCode) X(DealCompany) X(DealType) X(AddCutTotalPrice) X(AddPayTotalPrice) \
    X(AddCompleteRate) X(HasAttachment) X(CurHasMeasure) X(HisHasMeasure)
// clang-format on

// A ledger bill (table Bills): a work-breakdown item or a bill of quantities.
// Every column's value is reachable through its accessor (nullptr when the
// data set has no such column).
class TBillsRecord : public TMeasureBaseRecord
{
    QM_RECORD_COLUMNS(QM_BILLS_RECORD_COLUMNS)

public:
    explicit TBillsRecord(TndDataSet* dataSet)
        : TMeasureBaseRecord(dataSet)
    {
    }

    // The three component amounts as they were before the current edit,
    // kept by the compile module; not stored, 0 for a loaded record.
    double RememberedOrgTotalPrice() const { return m_rememberedOrg; }
    double RememberedMisTotalPrice() const { return m_rememberedMis; }
    double RememberedOthTotalPrice() const { return m_rememberedOth; }
    void SetRememberedOrgTotalPrice(double value) { m_rememberedOrg = value; }
    void SetRememberedMisTotalPrice(double value) { m_rememberedMis = value; }
    void SetRememberedOthTotalPrice(double value) { m_rememberedOth = value; }

protected:
    void AfterInitValues() override;

private:
    double m_rememberedOrg = 0;
    double m_rememberedMis = 0;
    double m_rememberedOth = 0;
};
