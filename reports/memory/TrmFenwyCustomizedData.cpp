/*
 * Fills report tables from a selection of tenders, the kind deciding what is gathered and which
 * table is returned. One call empties all the tables, reads the tenders in turn into a Build or,
 * for kind 2, into a plain list of rows, sums up and then writes. The data sets handed out belong
 * to this object's tables, so the next gathering call empties them. Kind 5 has a second table,
 * which a separate summary call fetches afterwards without gathering again.
 */
#include "reports/memory/TrmFenwyCustomizedData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/certificates/ZJJLRecords.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "reports/memory/ChapterGatherTender.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"
#include "reports/memory/TrmFenwyCustomizedBuild.h"

namespace
{

// clang-format off
const TReportField kCustom2[] = {
    { "Chapter", kInt }, { "Name", kWide, 100 }, { "TotalPrice", kFloat }, { "CTotalPrice", kFloat },
    { "GTotalPrice", kFloat }, { "EndGatherTotalPrice", kFloat }, { "PreGatherTotalPrice", kFloat },
    { "CurGatherTotalPrice", kFloat }, { "Percent", kFloat } };
// ChapterID, InnerPartID and IndexCode also form the sort index set in the constructor, so a
// renamed field has to change there too.
const TReportField kCustom3[] = {
    { "ChapterID", kInt }, { "InnerPartID", kInt }, { "IndexCode", kText, 50 }, { "B_Code", kWide, 50 },
    { "Name", kWide, 200 }, { "Units", kWide, 20 }, { "Price", kFloat }, { "Quantity", kFloat },
    { "TotalPrice", kFloat }, { "PreGatherQuantity", kFloat }, { "PreGatherTotalPrice", kFloat },
    { "EndGatherQuantity", kFloat }, { "EndGatherTotalPrice", kFloat }, { "CurGatherQuantity", kFloat },
    { "CurGatherTotalPrice", kFloat }, { "Percent", kFloat }, { "Code", kWide, 50 } };
// The kind 2 branch of GetDataSet writes each of these fields by name.
const TReportField kCustom14[] = {
    { "IndexCode", kWide, 50 }, { "B_Code", kWide, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
    { "Price", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat }, { "CertificateCode", kWide, 50 },
    { "Code", kWide, 50 } };
// Serves kinds 3 and 4 alike. ProjectID leads the sort index, which keeps the rows of one project
// together.
const TReportField kCustomProj[] = {
    { "ProjectID", kInt }, { "ProjectName", kWide, 200 }, { "ChapterID", kInt }, { "InnerPartID", kInt },
    { "IndexCode", kWide, 50 }, { "B_Code", kWide, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
    { "Price", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat }, { "CurGatherQuantity", kFloat },
    { "CurGatherTotalPrice", kFloat }, { "EndGatherQuantity", kFloat }, { "EndGatherTotalPrice", kFloat },
    { "P_CurGatherQuantity", kFloat }, { "P_CurGatherTotalPrice", kFloat }, { "P_EndGatherQuantity", kFloat },
    { "P_EndGatherTotalPrice", kFloat }, { "CurPercent", kFloat }, { "EndPercent", kFloat },
    { "SerialNo", kInt }, { "P_CurDealQuantity", kFloat }, { "CurDealQuantity", kFloat },
    { "P_Quantity", kFloat }, { "P_TotalPrice", kFloat }, { "P_CurPercent", kFloat }, { "P_EndPercent", kFloat },
    { "Code", kWide, 50 } };
// Fields are addressed by their text, so the spelling PulsPay has to be kept wherever these
// columns are used.
const TReportField kCustomCS1[] = {
    { "PulsPayName", kWide, 200 }, { "PulsPayTotalPrice", kFloat }, { "MinusPayName", kWide, 200 },
    { "MinusPayTotalPrice", kFloat } };
// Belongs to kind 5 as well, but is reached through GetSummaryDataSet and not through tableOfKind.
const TReportField kCustomCS2[] = {
    { "DealTotalPrice", kFloat }, { "EndCompleteTotalPrice", kFloat }, { "PreCompleteTotalPrice", kFloat },
    { "CurPayTotalPrice", kFloat } };

// clang-format on

} // namespace

// Takes the number before the first hyphen and divides it by 100 without remainder: 203-1 gives 2.
// A code that does not start with a plain number, or gives a chapter outside the range, ends in
// 19: 50 gives 0 and 1001 gives 10, so both go there.
int TrmFenwyCustomizedData::ChapterOfCode(const QString& bCode)
{
    bool isNumber = false;
    const int first = bCode.section(QLatin1Char('-'), 0, 0).toInt(&isNumber);
    int number = isNumber ? first / 100 : 0;
    // Four-digit codes from 9000 to 9999 belong to chapter 9 as well: 9001 / 100 = 90, which
    // becomes 9.
    if (number >= 90 && number <= 99)
        number = 9;
    return number >= 1 && number <= 9 ? number : 19;
}

TrmFenwyCustomizedData::TrmFenwyCustomizedData(TMemoryReportManager& manager)
    : m_manager(manager)
    , m_custom2(std::make_unique<TReportTable>(QStringLiteral("cdsCustom2"), kCustom2))
    , m_custom3(std::make_unique<TReportTable>(QStringLiteral("cdsCustom3"), kCustom3))
    , m_custom14(std::make_unique<TReportTable>(QStringLiteral("cdsCustom14"), kCustom14))
    , m_customProj(std::make_unique<TReportTable>(QStringLiteral("cdsCustomProj"), kCustomProj))
    , m_customCS1(std::make_unique<TReportTable>(QStringLiteral("cdsCustomCS_1"), kCustomCS1))
    , m_customCS2(std::make_unique<TReportTable>(QStringLiteral("cdsCustomCS_2"), kCustomCS2))
{
    // These three tables are ordered by their index fields, whatever order the rows are appended
    // in. No index is set for the other three.
    m_custom3->SetIndexFieldNames(QStringLiteral("ChapterID;InnerPartID;IndexCode"));
    m_custom14->SetIndexFieldNames(QStringLiteral("IndexCode"));
    m_customProj->SetIndexFieldNames(QStringLiteral("ProjectID;ChapterID;InnerPartID;IndexCode"));
}

// Defined here, where TReportTable is a complete type, as the unique_ptr members need that to
// delete their tables.
TrmFenwyCustomizedData::~TrmFenwyCustomizedData() = default;

// An unknown kind gives null, which makes GetDataSet stop before it reads a tender.
TReportTable* TrmFenwyCustomizedData::tableOfKind(int kind) const
{
    switch (kind) {
    case 0:
        return m_custom2.get();
    case 1:
        return m_custom3.get();
    case 2:
        return m_custom14.get();
    case 3:
    case 4:
        return m_customProj.get();
    case 5:
        return m_customCS1.get();
    default:
        return nullptr;
    }
}

TndDataSet* TrmFenwyCustomizedData::GetDataSet(const TMemoryReportRequest& request)
{
    // The first argument is the kind; the second is either the style or the mark of a summary
    // call, so both are required.
    if (request.Args.size() < 2)
        return nullptr;
    // Must be tested before gathering, because the ordinary path resets the very table this call
    // wants to read.
    if (request.Args[1] == kFenwySummaryCall)
        return GetSummaryDataSet(request.Args[0]);
    // Only the value 1 selects the first style; every other value means the second.
    return GetDataSet(request.Selection, request.Args[0], request.Args[1] == 1);
}

TndDataSet* TrmFenwyCustomizedData::GetSummaryDataSet(int kind)
{
    // Answers only while kind 5 was the last kind gathered. After another kind the table has been
    // emptied, and null tells the caller so instead of an empty data set.
    return kind == 5 && m_lastKind == 5 ? &m_customCS2->DataSet() : nullptr;
}

namespace
{

// Kind 2: the tender's leaves measured in the period with their certificate
// numbers; a tender without a measurement tree adds none.
struct MeasuredRow {
    QString IndexCode, B_Code, Name, Units, CertificateCode;
    QString Code; // the work item the leaf stands under
    double Price = 0, Quantity = 0, TotalPrice = 0;
};

// Returns false only when the tender has no tree or no viewed stage. A tender that was read but
// has nothing measured returns true with no rows added, and the caller notes the two cases
// differently.
bool collectMeasured(TProjectData& tender, std::vector<MeasuredRow>& rows)
{
    TMeasureBillsIDTree* tree = MeasureTreeOf(tender);
    const TStageData* stage = ViewedStageOf(tender);
    if (!tree || !stage)
        return false;
    const TZJJLModule* certificates = TZJJLModule::Of(tender.PhaseData());
    ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
        const TBillsRecord* bills = BillsRecordOf(node);
        // A leaf without a stage record is skipped, as is one whose amount is exactly 0; a
        // negative amount stays in.
        const TStageRecord* record = stage->FindRecord(node->ID());
        // A measured priced leaf without a bill code is listed too, as the
        // certificate counts it.
        if (!bills || !record || FloatOf(record->GatherTotalPrice()) == 0 || !IsListedBill(*node, true))
            return;
        MeasuredRow row;
        row.B_Code = TextOf(bills->B_Code());
        // The key comes from the bill code alone, unlike the nodes of Build, which use
        // LeafSortKey.
        row.IndexCode = ListedBillSortKey(row.B_Code);
        row.Code = WorkItemCodeOf(tender, *bills);
        row.Name = TextOf(bills->Name());
        row.Units = TextOf(bills->Units());
        row.Price = FloatOf(bills->Price());
        // Quantity and total are those gathered in the stage, not the contract's; only the price
        // comes from the bill.
        row.Quantity = FloatOf(record->GatherQuantity());
        row.TotalPrice = FloatOf(record->GatherTotalPrice());
        // Without a certificate module, a matching record or the expected record type the pointer
        // is null, and the row stays with an empty certificate code.
        const auto* certificate
            = certificates ? dynamic_cast<const TZJJLRecord*>(certificates->Data().FindByBills(node->ID())) : nullptr;
        if (certificate)
            row.CertificateCode = TextOf(certificate->CertificateCode());
        rows.push_back(row);
    });
    return true;
}

} // namespace

TndDataSet* TrmFenwyCustomizedData::GetDataSet(const QList<const TSelectProject*>& tenders, int kind, bool firstStyle)
{
    // Set before the kind is checked, so that after a call with an unknown kind the summary call
    // also returns null.
    m_lastKind = kind;
    // All six tables are emptied, not just the one to be filled, so no rows of an earlier
    // selection or kind remain in the others.
    for (TReportTable* table : { m_custom2.get(), m_custom3.get(), m_custom14.get(), m_customProj.get(),
             m_customCS1.get(), m_customCS2.get() })
        table->Reset();
    TReportTable* result = tableOfKind(kind);
    if (!result)
        return nullptr;
    // Sized by the number of tenders, since the loop index below serves as each tender's position
    // in the nodes.
    Build build(static_cast<int>(tenders.size()), firstStyle);
    std::vector<MeasuredRow> measured;
    for (int i = 0; i < tenders.size(); ++i) {
        TChapterGatherTender tender(m_manager, *tenders[i]);
        // Added for every kind, so that TenderNames[i] goes with the per-tender amounts at i.
        build.TenderNames.push_back(tender.Name());
        if (kind == 0 || kind == 1 || kind == 3 || kind == 4)
            build.GatherBills(tender, i);
        if (kind == 0 || kind == 5)
            build.GatherPayItems(tender);
        if (kind == 2) {
            // The open tender's measured bills at the period and round it
            // shows; a tender without a measurement tree adds no row.
            if (collectMeasured(tender.Tender(), measured))
                tender.NotePeriodRead();
            else
                tender.NoteNothingRead();
        }
        if (kind == 5) {
            // Kind 5 gathers no bills, so the chapter sums stay 0 and the contract total has to
            // come from the ledgers. A tender without ledger modules adds nothing.
            if (const TLedgerModules* ledger = TLedgerModules::Of(tender.Tender()))
                build.ContractTotal += ledger->BillsData().GetBillsTotal(BillsAmount::TotalPrice);
        }
    }
    // Once, after all tenders. For kinds 2 and 5 there are no nodes and it only adds zeros.
    build.Sum();
    switch (kind) {
    case 0:
        writeSummary(build);
        break;
    case 1:
        writeBillsByChapter(build);
        break;
    case 2:
        // Sorts the rows of all tenders together, so they mix by code. Equal bills are not merged:
        // each measured leaf keeps its own row.
        SortByTextKey(measured, [](const MeasuredRow& r) { return r.IndexCode; });
        for (const MeasuredRow& m : measured) {
            TReportRowWriter row(*m_custom14, m_custom14->Append());
            row.Text("IndexCode", m.IndexCode);
            row.Text("B_Code", m.B_Code);
            row.Text("Name", m.Name);
            row.Text("Units", m.Units);
            row.Float("Price", m.Price);
            row.Float("Quantity", m.Quantity);
            row.Float("TotalPrice", m.TotalPrice);
            row.Text("CertificateCode", m.CertificateCode);
            row.Text("Code", m.Code);
        }
        break;
    case 3:
    case 4:
        // Both kinds gather the same data into the same table; only this flag tells them apart.
        writePerTender(build, kind == 3);
        break;
    // Only kind 5 gets here, because unknown kinds have already returned.
    default:
        writePayments(build);
    }
    return &result->DataSet();
}
