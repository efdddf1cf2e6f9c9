/*
 * Gives the change-order code cursor-free access to stored rows by column position instead of by
 * field name. resolve has to succeed before anything is read, because it fills the positions and
 * index pointers that all reads depend on. Each typed read then goes through valueAt, which turns
 * every kind of absence into nullptr, and the read picks its own default.
 */
#pragma once

// The change-order module's own reading of its stored rows: the positions of
// the columns it reads, resolved when the tables open, and typed reads that
// take null as 0, false or empty.

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndIndex.h"
#include "dataset/TndValue.h"
#include "measure/changes/TBGLData.h"

struct TBGLData::Columns {
    // -1 marks a position not resolved yet; resolve replaces each one or throws.
    int bglID = -1;
    int bglCode = -1;
    int bglTotalPrice = -1;
    int bglCreatePhaseID = -1;
    int bglExecutionRate = -1;
    int bglIsCloud = -1;
    int bglWebID = -1;
    int billID = -1;
    int billBGID = -1;
    int billB_Code = -1;
    int billName = -1;
    int billPrice = -1;
    int billQuantity = -1;
    int billTotalPrice = -1;
    int billUsedQuantity = -1;
    // The indexes the reads go through.
    const TndIndex* idxID = nullptr;
    const TndIndex* idxCode = nullptr;
    const TndIndex* idxBGID = nullptr;

    // Looks up every column and index by name once. It throws on the first missing column, leaving
    // the positions before it already set, so a failed resolve must not be followed by reads.
    void resolve(const TndDataSet& bgl, const TndDataSet& bills)
    {
        const auto at = [](const TndDataSet& rows, const char* name) {
            const TndField* field = rows.FindField(QString::fromLatin1(name));
            if (!field)
                throw EQmError(QStringLiteral("变更令数据表缺少字段“%1”。").arg(QString::fromLatin1(name)));
            return field->Index();
        };
        bglID = at(bgl, "ID");
        bglCode = at(bgl, "Code");
        bglTotalPrice = at(bgl, "TotalPrice");
        bglCreatePhaseID = at(bgl, "CreatePhaseID");
        bglExecutionRate = at(bgl, "ExecutionRate");
        bglIsCloud = at(bgl, "IsCloud");
        bglWebID = at(bgl, "WebID");
        billID = at(bills, "ID");
        billBGID = at(bills, "BGID");
        billB_Code = at(bills, "B_Code");
        billName = at(bills, "Name");
        billPrice = at(bills, "Price");
        billQuantity = at(bills, "Quantity");
        billTotalPrice = at(bills, "TotalPrice");
        billUsedQuantity = at(bills, "UsedQuantity");
        idxID = bgl.FindIndex(QStringLiteral("idxID"));
        idxCode = bgl.FindIndex(QStringLiteral("idxCode"));
        idxBGID = bills.FindIndex(QStringLiteral("idxBGID"));
        // The indexes are checked together at the end, so after a normal return none of the three
        // pointers is null.
        if (!idxID || !idxCode || !idxBGID)
            throw EQmError(QStringLiteral("变更令数据表缺少索引。"));
    }

    // A null record is accepted, so the result of a failed lookup can be passed straight in: the
    // total price of an order that does not exist reads as 0.
    static const TndValue* valueAt(const TndDataRecord* record, int column)
    {
        const TndValue* value = record ? record->Values(column) : nullptr;
        return value && !value->IsNull() ? value : nullptr;
    }
    double real(const TndDataRecord* record, int column) const
    {
        const TndValue* value = valueAt(record, column);
        return value ? value->AsFloat() : 0.0;
    }
    int integer(const TndDataRecord* record, int column) const
    {
        const TndValue* value = valueAt(record, column);
        return value ? value->AsInteger() : 0;
    }
    // Null and a stored false give the same answer here; a caller that must tell them apart needs
    // valueAt.
    bool boolean(const TndDataRecord* record, int column) const
    {
        const TndValue* value = valueAt(record, column);
        return value && value->AsBoolean();
    }
    QString text(const TndDataRecord* record, int column) const
    {
        const TndValue* value = valueAt(record, column);
        return value ? value->AsString() : QString();
    }
};
