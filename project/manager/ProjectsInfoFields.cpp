/*
 * Reads and writes tender-list columns by name, so that callers need not handle absent or null
 * values themselves. The three readers go through valueOf, which treats a missing column and a
 * null alike; setListValue looks the column up itself, because a write to a missing column must
 * not pass silently. ReadListRow builds a whole row from the readers and so takes over their
 * defaults.
 */
#include "project/manager/ProjectsInfoFields.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndValue.h"
#include "platform/QmError.h"

namespace
{

// Folding both cases into nullptr lets each reader choose its default with one test.
const TndValue* valueOf(const TndDataRecord& record, const char* field)
{
    const TndValue* value = record.ValueByName(QString::fromLatin1(field));
    return value && !value->IsNull() ? value : nullptr;
}

} // namespace

int listInt(const TndDataRecord& record, const char* field)
{
    const TndValue* value = valueOf(record, field);
    return value ? value->AsInteger() : 0;
}

double listFloat(const TndDataRecord& record, const char* field)
{
    const TndValue* value = valueOf(record, field);
    return value ? value->AsFloat() : 0.0;
}

QString listText(const TndDataRecord& record, const char* field)
{
    const TndValue* value = valueOf(record, field);
    return value ? value->AsString() : QString();
}

void setListValue(TndDataRecord& record, const char* field, const QVariant& value)
{
    // Tests the pointer only: unlike in valueOf, a null value is a valid target here and gets
    // overwritten.
    TndValue* target = record.ValueByName(QString::fromLatin1(field));
    if (!target)
        throw EQmError(QStringLiteral("标段列表缺少字段[%1]").arg(QString::fromLatin1(field)));
    target->SetAsVariant(value);
}

// An absent or null column does not stop the read: BackupFolder becomes empty text, Type becomes
// 0, which the list takes for a folder.
TTenderListRow ReadListRow(const TndDataRecord& record)
{
    TTenderListRow row;
    row.ID = listInt(record, "ID");
    row.ParentID = listInt(record, "ParentID");
    row.Name = listText(record, "Name");
    row.Type = listInt(record, "Type");
    row.FileName = listText(record, "FileName");
    row.BackupFolder = listText(record, "BackupFolder");
    row.CreateDate = listText(record, "CreateDate");
    row.DealTotalPrice = listFloat(record, "DealTotalPrice");
    row.PhaseTotalPrice = listFloat(record, "PhaseTotalPrice");
    row.EndDealTotalPrice = listFloat(record, "EndDealTotalPrice");
    row.EndChangeTotalPrice = listFloat(record, "EndChangeTotalPrice");
    row.EndTotalPrice = listFloat(record, "EndTotalPrice");
    row.PreTotalPrice = listFloat(record, "PreTotalPrice");
    row.PhasePay = listFloat(record, "PhasePay");
    row.Deal_BGLTotalPrice = listFloat(record, "Deal_BGLTotalPrice");
    row.PhaseCount = listInt(record, "PhaseCount");
    row.AuditStatus = listInt(record, "AuditStatus");
    row.CommonDigit = listInt(record, "CommonDigit");
    row.DealPayDigit = listInt(record, "DealPayDigit");
    row.WebID = listInt(record, "WebID");
    row.WebOwnerID = listInt(record, "WebOwnerID");
    row.WebAuthorID = listInt(record, "WebAuthorID");
    return row;
}
