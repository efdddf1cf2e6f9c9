/*
 * Constant column arrays, gathered into one table array whose order is the order callers receive.
 * The spans refer to arrays with static storage, so a caller may keep them for the life of the
 * program and owns nothing. A row gives six values; alwaysAlter is left out and takes its default,
 * false.
 */
#include "project/schema/ProjectListSchema.h"

// The tables of the tender list database ("Data/ProjectManager.dat").
// Columns per row: name, type, size, scale, not null, key.

namespace
{

// ID alone is the key, yet ParentID and NextSiblingID are not null as well, so a new record must
// give all three; the other columns may stay null. CreateDate is a Text column of 20, unlike the
// DateTime column in kTenderBackup, so the two dates cannot be read or compared alike.
constexpr TQvFieldDef kProjectsInfo[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "ParentID", JetType::Integer, 0, 0, true, false },
    { "NextSiblingID", JetType::Integer, 0, 0, true, false },
    { "Name", JetType::Text, 100, 0, false, false },
    { "Type", JetType::Integer, 0, 0, false, false },
    { "DealTotalPrice", JetType::Double, 0, 0, false, false },
    { "PhaseTotalPrice", JetType::Double, 0, 0, false, false },
    { "EndDealTotalPrice", JetType::Double, 0, 0, false, false },
    { "EndChangeTotalPrice", JetType::Double, 0, 0, false, false },
    { "EndTotalPrice", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice", JetType::Double, 0, 0, false, false },
    { "PhasePay", JetType::Double, 0, 0, false, false },
    { "PhaseCount", JetType::Integer, 0, 0, false, false },
    { "AuditStatus", JetType::Integer, 0, 0, false, false },
    { "FileName", JetType::Text, 100, 0, false, false },
    { "CreateDate", JetType::Text, 20, 0, false, false },
    { "CommonDigit", JetType::Integer, 0, 0, false, false },
    { "DealPayDigit", JetType::Integer, 0, 0, false, false },
    { "WebID", JetType::Integer, 0, 0, false, false },
    { "WebOwnerID", JetType::Integer, 0, 0, false, false },
    { "WebAuthorID", JetType::Integer, 0, 0, false, false },
    { "WebMD5", JetType::Text, 255, 0, false, false },
    { "WebMeWorking", JetType::Bit, 0, 0, false, false },
    { "WebUserID", JetType::Integer, 0, 0, false, false },
    { "WebFolderLevel", JetType::Integer, 0, 0, false, false },
    { "WebKey", JetType::Text, 255, 0, false, false },
    { "BackupFolder", JetType::Text, 50, 0, false, false },
    { "Deal_BGLTotalPrice", JetType::Double, 0, 0, false, false },
};

// The key is ID alone, so this definition does not stop two rows from having the same ProjectID
// and PropID. Values are kept as text and have to fit in 50 characters.
constexpr TQvFieldDef kTenderProperty[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "ProjectID", JetType::Integer, 0, 0, true, false },
    { "PropID", JetType::Integer, 0, 0, true, false },
    { "PropName", JetType::Text, 50, 0, false, false },
    { "PropValue", JetType::Text, 50, 0, false, false },
};

// ProjectID may be null here, while kTenderProperty requires it.
constexpr TQvFieldDef kTenderBackup[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "ProjectID", JetType::Integer, 0, 0, false, false },
    { "Type", JetType::Integer, 0, 0, false, false },
    { "FileName", JetType::Text, 50, 0, false, false },
    { "CreateDateTime", JetType::DateTime, 0, 0, false, false },
};

// Each span takes its length from its array, so a column added above needs no count changed here.
constexpr TQvTableSchema kProjectListTables[] = {
    { "ProjectsInfo", kProjectsInfo },
    { "TenderProperty", kTenderProperty },
    { "TenderBackup", kTenderBackup },
};

} // namespace

std::span<const TQvTableSchema> projectListSchemaTables()
{
    return kProjectListTables;
}
