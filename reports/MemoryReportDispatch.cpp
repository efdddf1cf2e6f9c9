// The data types of the memory reports: which module answers each and with
// which arguments.
#include "reports/TMemoryReportManager.h"

namespace
{

using Call = TMemoryReportDispatch::Call;
using Group = TMemoryReportDispatch::Group;

TMemoryReportDispatch tenderCall(const char* module, QList<int> args = {})
{
    return { QLatin1String(module), Call::Tender, std::move(args) };
}

TMemoryReportDispatch compareCall(const char* module, QList<int> args = {})
{
    return { QLatin1String(module), Call::Compare, std::move(args) };
}

// Calls that give arguments alone get Group::Default and mode 0. Type 40 names Group::Default
// itself because the mode 4 it needs comes after the group.
TMemoryReportDispatch multiCall(const char* module, QList<int> args = {}, Group group = Group::Default, int mode = 0)
{
    return { QLatin1String(module), Call::MultiTender, std::move(args), group, mode };
}

// Types 9..13, 20..29, 33, 35 and 62: the bills gather of several tenders,
// with its gather kind.
TMemoryReportDispatch billsGather(int dataType)
{
    // The tests run upwards and each relies on the earlier ones having returned, so the caller
    // must pass one of the listed types: 14, for instance, would slip into the range up to 29 and
    // get kind -1.
    const char* module = "TrmBillsGatherData";
    if (dataType <= 12)
        return multiCall(module, { dataType - 9 });
    if (dataType == 13)
        return multiCall(module, { 4 }, Group::A, 1);
    if (dataType == 20)
        return multiCall(module, { 5 }, Group::B, 2);
    // 13 and 20 are already gone, so 21..29 arrive here and give kinds 6..14, leaving 5 to type 20
    // and 15 to type 33.
    if (dataType <= 29)
        return multiCall(module, { dataType - 15 });
    if (dataType == 33)
        return multiCall(module, { 15 }, Group::A, 1);
    if (dataType == 35)
        return multiCall(module, { 16 });
    return multiCall(module, { 17 }, Group::E, 6);
}

std::optional<TMemoryReportDispatch> billsBGCall(int dataType)
{
    const char* module = "TrmGclBillsBGData";
    switch (dataType) {
    case 2:
        return tenderCall(module, { 3, 0 });
    case 6:
        return tenderCall(module, { 7, 0 });
    case 14:
        return tenderCall(module, { 0, 0 });
    case 15:
        return tenderCall(module, { 1, 0 });
    case 16:
        return tenderCall(module, { 2, 0 });
    case 17:
        return tenderCall(module, { 4, 0 });
    case 18:
        return tenderCall(module, { 5, 0 });
    case 19:
        return tenderCall(module, { 6, 0 });
    case 30:
        return tenderCall(module, { 1, 1 });
    default:
        return std::nullopt;
    }
}

// Types 45..55 of the customised chapter gather: kind and style; 51 hands
// out the summary of the last build.
std::optional<TMemoryReportDispatch> fenwyCall(int dataType)
{
    const char* module = "TrmFenwyCustomizedData";
    if (dataType >= 45 && dataType <= 50)
        return multiCall(module, { dataType - 45, 1 });
    if (dataType == 51)
        return TMemoryReportDispatch { QLatin1String(module), Call::Summary, { 5, kFenwySummaryCall } };
    // Kind 2 has no type here, so a subtraction alone would not do: type 54 reads kinds[2] and
    // gets 3. The range test below keeps the index within 0..3.
    static const int kinds[] = { 0, 1, 3, 4 }; // types 52..55
    if (dataType >= 52 && dataType <= 55)
        return multiCall(module, { kinds[dataType - 52], 0 });
    return std::nullopt;
}

} // namespace

// This list stands apart from DispatchOf: a new type that reads periods must be entered here as
// well, else it falls to false.
bool TMemoryReportManager::ReadsPeriods(int dataType)
{
    // The bills measured to the viewed stage (2, 6, 14..19, 30), the change
    // orders executed (5, 34), the audit rounds compared (31), the period's
    // certificates (56) and the payments of every period (59). The
    // per-period completion tables (7, 8) list the ledger without a period.
    switch (dataType) {
    case 2:
    case 5:
    case 6:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 30:
    case 31:
    case 34:
    case 56:
    case 59:
        return true;
    default:
        return false;
    }
}

// The module tables come first and the switch takes the rest. No type is in two of them, so their
// order does not change a result; a number found in none gives nullopt.
std::optional<TMemoryReportDispatch> TMemoryReportManager::DispatchOf(int dataType)
{
    if (auto call = billsBGCall(dataType))
        return call;
    if (auto call = fenwyCall(dataType))
        return call;
    // billsGather does not check its argument, so a type added there needs its number in this
    // condition too.
    if ((dataType >= 9 && dataType <= 13) || (dataType >= 20 && dataType <= 29) || dataType == 33 || dataType == 35
        || dataType == 62)
        return billsGather(dataType);
    switch (dataType) {
    case 1:
        return tenderCall("TrmGridHeaderData");
    case 3:
        return compareCall("TrmGclBillsCompareData");
    case 4:
        return compareCall("TrmFxBillsCompareData", { 0 });
    case 41:
        return compareCall("TrmFxBillsCompareData", { 1 });
    case 5:
        return tenderCall("TrmBGLExecutionData");
    case 7:
        return tenderCall("TrmGclBillsAddData");
    case 8:
        return tenderCall("TrmFxBillsAddData");
    case 31:
        return tenderCall("TrmGclBillsAuditCompareData", { 3 });
    case 32:
        return multiCall("TrmDealInfosData", {}, Group::C, 3);
    case 34:
        return tenderCall("TrmXmjBGLDetailData");
    case 36:
        return multiCall("TrmOtherReport1Data", {}, Group::B, 2);
    case 37:
        // Types 37, 42 and 43 share one module and are told apart by the argument alone: 0, 1 and
        // 2.
        return tenderCall("TrmGcl_XmjBillsData", { 0 });
    case 42:
        return tenderCall("TrmGcl_XmjBillsData", { 1 });
    case 43:
        return tenderCall("TrmGcl_XmjBillsData", { 2 });
    case 38:
        return tenderCall("TrmGclBillsPlaneData");
    case 39:
        return multiCall("TrmZivuveCustomized1Data", { 0 });
    case 40:
        return multiCall("TrmZivuveCustomized1Data", { 1 }, Group::Default, 4);
    case 44:
        return multiCall("TrmCustomized2Data");
    case 56:
        return tenderCall("TrmParvoZjjlGatherData");
    case 57:
        return multiCall("TrmLormacData", { 0 });
    case 58:
        return multiCall("TrmLormacData", { 1 });
    case 59:
        return tenderCall("TrmDelgoZqzfGatherData");
    case 60:
        return multiCall("TrmBGBillsGatherData");
    case 61:
        return multiCall("TrmBillsPhaseGatherData", {}, Group::D, 5);
    default:
        return std::nullopt;
    }
}
