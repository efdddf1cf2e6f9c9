/*
 * Describes the tables of a period database as constant data and recognises the names of its audit
 * tables. phaseSchemaTables gives the fixed tables; audit tables vary in number, so they are not
 * in that list. For those, auditRoundFromTableName tells whether a table name is an audit round
 * and stageTableFields gives the columns, the same array that Refer uses. The names are a contract
 * with other code: TStageRecord lists the same stage columns, and TReportWorkTables writes many of
 * them into its SQL, so a renamed column must be changed there as well.
 */
#include "project/schema/PhaseSchema.h"

// The tables of a period database ("Phase<n>.dat"). Columns per row: name,
// type, size, scale, not null, key. Memo columns carry the size 60535, which
// is not used.

namespace
{

// Shared by "Refer" and every audit table.
constexpr TQvFieldDef kStage[] = {
    { "BillsID", JetType::Integer, 0, 0, true, true },
    { "DealQuantity", JetType::Double, 0, 0, false, false },
    { "DealTotalPrice", JetType::Double, 0, 0, false, false },
    { "DealFlag", JetType::Integer, 0, 0, false, false },
    { "DealFormula", JetType::Text, 200, 0, false, false },
    { "QcQuantity", JetType::Double, 0, 0, false, false },
    { "QcTotalPrice", JetType::Double, 0, 0, false, false },
    { "QcFlag", JetType::Integer, 0, 0, false, false },
    { "QcFormula", JetType::Text, 200, 0, false, false },
    { "QcBGLCode", JetType::Memo, 60535, 0, false, false },
    { "QcBGLNum", JetType::Memo, 60535, 0, false, false },
    { "PcQuantity", JetType::Double, 0, 0, false, false },
    { "PcTotalPrice", JetType::Double, 0, 0, false, false },
    { "PcFlag", JetType::Integer, 0, 0, false, false },
    { "PcFormula", JetType::Text, 200, 0, false, false },
    { "PcBGLCode", JetType::Memo, 60535, 0, false, false },
    { "PcBGLNum", JetType::Memo, 60535, 0, false, false },
    { "GatherQuantity", JetType::Double, 0, 0, false, false },
    { "GatherTotalPrice", JetType::Double, 0, 0, false, false },
    { "EndDealQuantity", JetType::Double, 0, 0, false, false },
    { "EndDealTotalPrice", JetType::Double, 0, 0, false, false },
    { "EndQcQuantity", JetType::Double, 0, 0, false, false },
    { "EndQcTotalPrice", JetType::Double, 0, 0, false, false },
    { "EndQcBGLCode", JetType::Memo, 60535, 0, false, false },
    { "EndQcBGLNum", JetType::Memo, 60535, 0, false, false },
    { "EndPcQuantity", JetType::Double, 0, 0, false, false },
    { "EndPcTotalPrice", JetType::Double, 0, 0, false, false },
    { "EndPcBGLCode", JetType::Memo, 60535, 0, false, false },
    { "EndPcBGLNum", JetType::Memo, 60535, 0, false, false },
    { "EndGatherQuantity", JetType::Double, 0, 0, false, false },
    { "EndGatherTotalPrice", JetType::Double, 0, 0, false, false },
    { "PreDealQuantity", JetType::Double, 0, 0, false, false },
    { "PreDealTotalPrice", JetType::Double, 0, 0, false, false },
    { "PreQcQuantity", JetType::Double, 0, 0, false, false },
    { "PreQcTotalPrice", JetType::Double, 0, 0, false, false },
    { "PreQcBGLCode", JetType::Memo, 60535, 0, false, false },
    { "PreQcBGLNum", JetType::Memo, 60535, 0, false, false },
    { "PrePcQuantity", JetType::Double, 0, 0, false, false },
    { "PrePcTotalPrice", JetType::Double, 0, 0, false, false },
    { "PrePcBGLCode", JetType::Memo, 60535, 0, false, false },
    { "PrePcBGLNum", JetType::Memo, 60535, 0, false, false },
    { "PreGatherQuantity", JetType::Double, 0, 0, false, false },
    { "PreGatherTotalPrice", JetType::Double, 0, 0, false, false },
    { "HasBookMark", JetType::Bit, 0, 0, false, false },
    { "MarkMemo", JetType::Text, 255, 0, false, false },
    { "PM_PreTotalPrice", JetType::Double, 0, 0, false, false },
    { "PM_TotalPrice", JetType::Double, 0, 0, false, false },
};

// A list of named values: each property is a row, not a column, and its value is text of at most
// 50 characters whatever it stands for.
constexpr TQvFieldDef kPhaseProperty[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "Name", JetType::Text, 50, 0, false, false },
    { "PropValue", JetType::Text, 50, 0, false, false },
};

// One row per payment item, with four columns for each stage from 0 to 14: amount, formula, end
// amount and previous amount. The stage number is part of the column name, and TReportWorkTables
// builds these names from a number, for example EndTotalPrice3. A further stage would need four
// more columns here and a higher kAuditTables there. StopCalc applies to the whole row, not to one
// stage.
constexpr TQvFieldDef kPhasePay[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "TotalPrice0", JetType::Double, 0, 0, false, false },
    { "Formula0", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice0", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice0", JetType::Double, 0, 0, false, false },
    { "TotalPrice1", JetType::Double, 0, 0, false, false },
    { "Formula1", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice1", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice1", JetType::Double, 0, 0, false, false },
    { "TotalPrice2", JetType::Double, 0, 0, false, false },
    { "Formula2", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice2", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice2", JetType::Double, 0, 0, false, false },
    { "TotalPrice3", JetType::Double, 0, 0, false, false },
    { "Formula3", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice3", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice3", JetType::Double, 0, 0, false, false },
    { "TotalPrice4", JetType::Double, 0, 0, false, false },
    { "Formula4", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice4", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice4", JetType::Double, 0, 0, false, false },
    { "TotalPrice5", JetType::Double, 0, 0, false, false },
    { "Formula5", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice5", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice5", JetType::Double, 0, 0, false, false },
    { "TotalPrice6", JetType::Double, 0, 0, false, false },
    { "Formula6", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice6", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice6", JetType::Double, 0, 0, false, false },
    { "TotalPrice7", JetType::Double, 0, 0, false, false },
    { "Formula7", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice7", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice7", JetType::Double, 0, 0, false, false },
    { "TotalPrice8", JetType::Double, 0, 0, false, false },
    { "Formula8", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice8", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice8", JetType::Double, 0, 0, false, false },
    { "TotalPrice9", JetType::Double, 0, 0, false, false },
    { "Formula9", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice9", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice9", JetType::Double, 0, 0, false, false },
    { "TotalPrice10", JetType::Double, 0, 0, false, false },
    { "Formula10", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice10", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice10", JetType::Double, 0, 0, false, false },
    { "TotalPrice11", JetType::Double, 0, 0, false, false },
    { "Formula11", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice11", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice11", JetType::Double, 0, 0, false, false },
    { "TotalPrice12", JetType::Double, 0, 0, false, false },
    { "Formula12", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice12", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice12", JetType::Double, 0, 0, false, false },
    { "TotalPrice13", JetType::Double, 0, 0, false, false },
    { "Formula13", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice13", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice13", JetType::Double, 0, 0, false, false },
    { "TotalPrice14", JetType::Double, 0, 0, false, false },
    { "Formula14", JetType::Text, 100, 0, false, false },
    { "EndTotalPrice14", JetType::Double, 0, 0, false, false },
    { "PreTotalPrice14", JetType::Double, 0, 0, false, false },
    { "StopCalc", JetType::Bit, 0, 0, false, false },
};

// ID alone is the key, so several certificates can carry the same BillsID, which must be present.
// The report copy P_ZJJL takes all columns except Type, B_Code, Name, Units and Price; the last
// four reach P_ZJJLBills from the ledger's Bills table instead.
constexpr TQvFieldDef kZJJL[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "BillsID", JetType::Integer, 0, 0, true, false },
    { "Code", JetType::Text, 50, 0, false, false },
    { "CertificateCode", JetType::Text, 50, 0, false, false },
    { "BillsCode", JetType::Text, 50, 0, false, false },
    { "FormulaMemo", JetType::Memo, 60535, 0, false, false },
    { "RelaFile", JetType::Memo, 60535, 0, false, false },
    { "Type", JetType::Integer, 0, 0, false, false },
    { "BGLCode", JetType::Memo, 60535, 0, false, false },
    { "PegName", JetType::Text, 50, 0, false, false },
    { "FBFXName", JetType::Text, 50, 0, false, false },
    { "BeginPeg", JetType::Text, 50, 0, false, false },
    { "EndPeg", JetType::Text, 50, 0, false, false },
    { "UnitName", JetType::Text, 50, 0, false, false },
    { "DrawingCode", JetType::Text, 50, 0, false, false },
    { "GatherBillsID", JetType::Integer, 0, 0, false, false },
    { "B_Code", JetType::Text, 50, 0, false, false },
    { "Name", JetType::Text, 200, 0, false, false },
    { "Units", JetType::Text, 20, 0, false, false },
    { "Price", JetType::Double, 0, 0, false, false },
};

// Each row holds the value of one field, named in FieldName. FieldValue is a memo, so it can take
// the text of any ZJJL column, the long ones included. The key is ID alone, so the same bill and
// field can occur in many rows. The last four columns have the types and sizes they have in ZJJL.
constexpr TQvFieldDef kZJJL_History[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "BillsID", JetType::Integer, 0, 0, true, false },
    { "Type", JetType::Integer, 0, 0, true, false },
    { "FieldName", JetType::Text, 50, 0, true, false },
    { "FieldValue", JetType::Memo, 60535, 0, false, false },
    { "B_Code", JetType::Text, 50, 0, false, false },
    { "Name", JetType::Text, 200, 0, false, false },
    { "Units", JetType::Text, 20, 0, false, false },
    { "Price", JetType::Double, 0, 0, false, false },
};

// Both columns form the key, so an ID can be linked to many bills, but to each only once: (5, 20)
// and (5, 21) can stand together, a second (5, 20) cannot.
constexpr TQvFieldDef kZJJL_Detail[] = {
    { "ID", JetType::Integer, 0, 0, true, true },
    { "BillsID", JetType::Integer, 0, 0, true, true },
};

// A row is identified by Flag, SubFlag and SerialNo together, and none of them may be null.
// Result1 is a memo for text of any length, while Select1 and Result2 are limited to 50 and 20
// characters. P_ReportData copies all six columns.
constexpr TQvFieldDef kReportData[] = {
    { "Flag", JetType::Integer, 0, 0, true, true },
    { "SubFlag", JetType::Integer, 0, 0, true, true },
    { "SerialNo", JetType::Integer, 0, 0, true, true },
    { "Select1", JetType::Text, 50, 0, false, false },
    { "Result1", JetType::Memo, 60535, 0, false, false },
    { "Result2", JetType::Text, 20, 0, false, false },
};

// The fixed tables in the order the upgrader takes them; the audit tables
// present in a database follow "Refer".
constexpr TQvTableSchema kPhaseTables[] = {
    { "Refer", kStage },
    { "PhaseProperty", kPhaseProperty },
    { "PhasePay", kPhasePay },
    { "ZJJL", kZJJL },
    { "ZJJL_History", kZJJL_History },
    { "ZJJL_Detail", kZJJL_Detail },
    { "ReportData", kReportData },
};

} // namespace

// The span refers to a constant array that lives as long as the program, so a caller may keep it.
std::span<const TQvTableSchema> phaseSchemaTables()
{
    return kPhaseTables;
}

// Gives columns only, since the caller knows the name of the audit table they are meant for. A
// change to kStage therefore reaches Refer and every audit table together.
TQvFieldDefs stageTableFields()
{
    return kStage;
}

// Audit3 gives 3 and audit12 gives 12. Refer, Audit, Audit0, Audit03 and Audit1a give no value, so
// a caller can pass every table name of a database and keep those with a result.
std::optional<int> auditRoundFromTableName(QStringView name)
{
    const QLatin1StringView prefix("Audit");
    // Letter case is ignored in the prefix, so names differing only in case give the same round.
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView digits = name.mid(prefix.size());
    // Only the form the program writes: a decimal number without sign or
    // leading zero, so that each round has exactly one table name.
    if (digits.isEmpty() || digits.size() > 9 || digits.front() == u'0')
        return std::nullopt;
    // The explicit range admits only 0 to 9; digits of other scripts, signs and blanks are
    // refused.
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // At most nine digits are left here, so the largest value is 999999999, which fits an int and
    // cannot overflow. The round is not limited to 14: Audit15 gives 15, although the report
    // tables provide for fourteen rounds.
    return digits.toInt();
}
