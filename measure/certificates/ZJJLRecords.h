#pragma once

// The records of the certificate tables, each with a direct reference to its
// column values, so that a rebuild over thousands of bills writes columns
// without looking them up by name.

#include "project/records/TMeasureBaseRecord.h"

// clang-format off
#define QM_ZJJL_RECORD_COLUMNS(X) \
    X(ID) X(BillsID) X(Code) X(CertificateCode) X(BillsCode) X(FormulaMemo) X(RelaFile) X(Type) X(BGLCode) \
    X(PegName) X(FBFXName) X(BeginPeg) X(EndPeg) X(UnitName) X(DrawingCode) X(GatherBillsID) X(B_Code) X(Name) \
    X(Units) X(Price)
#define QM_ZJJL_DETAIL_RECORD_COLUMNS(X) X(ID) X(BillsID)
#define QM_ZJJL_HISTORY_RECORD_COLUMNS(X) \
    X(ID) X(BillsID) X(Type) X(FieldName) X(FieldValue) X(B_Code) X(Name) X(Units) X(Price)
// clang-format on

// A certificate (table ZJJL).
class TZJJLRecord : public TMeasureBaseRecord
{
    QM_RECORD_COLUMNS(QM_ZJJL_RECORD_COLUMNS)

public:
    explicit TZJJLRecord(TndDataSet* dataSet)
        : TMeasureBaseRecord(dataSet)
    {
    }

protected:
    void AfterInitValues() override;
};

// A bill counted on a certificate (table ZJJL_Detail).
class TZJJLDetailRecord : public TMeasureBaseRecord
{
    QM_RECORD_COLUMNS(QM_ZJJL_DETAIL_RECORD_COLUMNS)

public:
    explicit TZJJLDetailRecord(TndDataSet* dataSet)
        : TMeasureBaseRecord(dataSet)
    {
    }

protected:
    void AfterInitValues() override;
};

// A text the user typed into a certificate field (table ZJJL_History).
class TZJJLHistoryRecord : public TMeasureBaseRecord
{
    QM_RECORD_COLUMNS(QM_ZJJL_HISTORY_RECORD_COLUMNS)

public:
    explicit TZJJLHistoryRecord(TndDataSet* dataSet)
        : TMeasureBaseRecord(dataSet)
    {
    }

protected:
    void AfterInitValues() override;
};
