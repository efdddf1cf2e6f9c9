/*
 * Holds the gather's result as four tables with a view each, filled from the cache in one go by
 * LoadFromCache. The handlers attached in the constructor tie the views into two pairs: the
 * current tree item selects the bill details shown, and the current tender selects the error rows.
 * Names and error texts are worked out when a cell is displayed, while the error count of each
 * tender is stored once the error rows exist.
 */
#include "gather/subcontract/TstgGatherData.h"

#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "gather/subcontract/StgFields.h"
#include "gather/subcontract/StgResultTables.h"
#include "gather/subcontract/TstgErrorChecker.h"
#include "gather/subcontract/TstgGatherCacheData.h"

using namespace stg;

namespace
{

constexpr auto kInt = TndFieldType::Integer;
constexpr auto kWide = TndFieldType::WideString;
constexpr auto kFloat = TndFieldType::Float;
constexpr auto kBool = TndFieldType::Boolean;

// The fields are addressed by these names when rows are written, in the view handlers and in the
// Excel export, so a renamed field has to be changed in all of them.
const FieldDef kGatherTreeFields[]
    = { { "ID", kInt }, { "ParentID", kInt }, { "NextSiblingID", kInt }, { "Code", kWide, 50 }, { "B_Code", kWide, 50 },
          { "Name", kWide, 255 }, { "Units", kWide, 20 }, { "DealQuantity", kFloat }, { "QcQuantity", kFloat },
          { "IsSubTender", kBool }, { "DealTotalPrice", kFloat }, { "QcTotalPrice", kFloat },
          { "QcBGLCode", kWide, 255 }, { "QcBGLNum", kWide, 255 }, { "IsSumBase", kBool }, { "IsLeaf", kBool } };

// ErrorCount: the number of error rows of the tender, for the column
// "未正确汇总" of the result window.
const FieldDef kSubTenderFields[] = { { "ID", kInt }, { "Name", kWide, 255 }, { "ErrorCount", kInt } };

// DealQuantity and DealTotalPrice: the contract measure of the row that
// was not gathered, so that the list tells what it leaves out.
const FieldDef kErrorDetailFields[] = { { "TenderID", kInt }, { "TenderName", kWide, 255 }, { "RelaCode", kWide, 50 },
    { "RelaSerialNo", kInt }, { "DetailCode", kWide, 50 }, { "DetailSerialNo", kInt }, { "ErrorType", kInt },
    { "DealQuantity", kFloat }, { "DealTotalPrice", kFloat } };

// A zero quantity or amount is shown as an empty cell.
bool isZeroFloat(const TndValue* value)
{
    // Limited to floats, so an integer 0 such as a serial number stays visible; a null value does
    // not count as zero either.
    return value && !value->IsNull() && value->DataType() == TndFieldType::Float && value->AsFloat() == 0;
}

// The row of the classified node in a tender: the detail's own row when the
// node is a leaf item or a base item (whose finding is the contribution
// itself), else the first row of the node's entry for the tender.
int relaSerialNo(const TstgGatherTreeNode& classified, int tenderID, const TstgSubTenderDetailData& detail)
{
    // Suppose a classified parent has its first row at 12 in a tender and the leaf's row is 15:
    // the result is 12, while the detail's own number stays 15. For a leaf or a base item both
    // numbers are the same.
    if (classified.IsLeaf || classified.IsSumBase)
        return detail.SerialNo;
    // The classified node may have no entry, or an empty one, for this tender; the row is then
    // reported as 0.
    const TstgSubTenderStageData* entry = classified.SubTenderStages.Find(tenderID);
    return entry && !entry->Details.empty() ? entry->Details.front().SerialNo : 0;
}

} // namespace

TstgGatherData::TstgGatherData()
    : m_gatherTree(QStringLiteral("nddGatherTree"), kGatherTreeFields, QStringLiteral("ndvGatherTree"))
    , m_subTenders(QStringLiteral("nddSubTenders"), kSubTenderFields, QStringLiteral("ndvSubTenders"))
    , m_billsDetail(QStringLiteral("nddBillsDetail"), kBillsDetailFields, QStringLiteral("ndvBillsDetail"))
    , m_errorDetail(QStringLiteral("nddErrorDetail"), kErrorDetailFields, QStringLiteral("ndvErrorDetail"))
{
    nddErrorDetail().AddIndex(QStringLiteral("idxTenderID"), QStringLiteral("TenderID"));
    // The handlers capture this, so the object has to stay at its address for as long as the views
    // can call them.
    attachViewHandlers();
}

TstgGatherData::~TstgGatherData() = default;

bool TstgGatherData::sameID(const TndDataRecord* record, const char* field, const TndDataRecord* current)
{
    // Without a current master record nothing matches, so the dependent list is empty instead of
    // showing every row.
    return current && valueOf(current, "ID") && intOf(record, field) == intOf(current, "ID");
}

void TstgGatherData::attachViewHandlers()
{
    ndvGatherTree().OnGetText = [](QString& text, TndDataRecord*, TndValue* value, TndViewColumn*, bool) {
        if (isZeroFloat(value))
            text.clear();
    };
    // The detail filter reads the current item at the moment it runs, so each change of the
    // current item has to start it again.
    ndvGatherTree().OnCurrentChanged = [this](TndDataRecord*) { ndvBillsDetail().Refilter(); };
    ndvBillsDetail().OnFilterRecord
        = [this](TndDataRecord* record, bool& allow) { allow = sameID(record, "BillsID", ndvGatherTree().Current()); };
    ndvSubTenders().OnCurrentChanged = [this](TndDataRecord*) { ndvErrorDetail().Refilter(); };
    ndvErrorDetail().OnFilterRecord
        = [this](TndDataRecord* record, bool& allow) { allow = sameID(record, "TenderID", ndvSubTenders().Current()); };
    ndvBillsDetail().OnGetText = [this](QString& text, TndDataRecord* record, TndValue*, TndViewColumn* column, bool) {
        if (column && column->FieldName() == QLatin1String("TenderName"))
            text = SubTenderName(intOf(record, "TenderID"));
    };
    ndvErrorDetail().OnGetText
        = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool) {
              if (!column)
                  return;
              // LoadErrors stores only the tender's ID, and the name is looked up here for
              // display. A missing error type is passed on as 0, for which ErrorTypeText returns
              // an empty text. The remaining columns fall through to the zero test.
              if (column->FieldName() == QLatin1String("TenderName"))
                  text = SubTenderName(intOf(record, "TenderID"));
              else if (column->FieldName() == QLatin1String("ErrorType"))
                  text = ErrorTypeText(value && !value->IsNull() ? value->AsInteger() : 0);
              else if (isZeroFloat(value))
                  text.clear();
          };
    // Filtering is switched on only after the filter handlers are in place.
    ndvBillsDetail().SetFiltered(true);
    ndvErrorDetail().SetFiltered(true);
}

QString TstgGatherData::SubTenderName(int tenderID) const
{
    return SubTenderNameIn(nddSubTenders(), tenderID);
}

// Counts in the data set and not in the view, whose filter lets through only the current tender's
// rows.
int TstgGatherData::ErrorCount(int tenderID) const
{
    int count = 0;
    for (int i = 0; i < nddErrorDetail().RecordCount(); ++i)
        count += intOf(nddErrorDetail().Records(i), "TenderID") == tenderID ? 1 : 0;
    return count;
}

void TstgGatherData::LoadFromCache(const TstgGatherCacheData& cache)
{
    AppendSubTenders(m_subTenders, cache.SubTenders());
    loadTree(cache);
    loadErrors(cache);
    {
        // The counts are read from the error table, so this pass has to follow both
        // AppendSubTenders, which creates the rows, and loadErrors.
        const TndDataSet::UpdateGuard subTenders(nddSubTenders());
        for (int i = 0; i < nddSubTenders().RecordCount(); ++i) {
            TndDataRecord* record = nddSubTenders().Records(i);
            const TndDataRecord::UpdateGuard edit(*record);
            TndRowWriter(m_subTenders, record).Int("ErrorCount", ErrorCount(intOf(record, "ID")));
        }
    }
    // Each master view is opened before its dependent one, and the dependent one is filtered again
    // afterwards, because its filter needs the master's current record.
    ndvGatherTree().Open();
    ndvBillsDetail().Open();
    ndvBillsDetail().Refilter();
    ndvSubTenders().Open();
    ndvErrorDetail().Open();
    ndvErrorDetail().Refilter();
}

void TstgGatherData::loadTree(const TstgGatherCacheData& cache)
{
    // The items' update ends last, after their details'.
    m_gatherTree.Fill([&] {
        m_billsDetail.Fill([&] {
            for (TCacheNode* item : cache.Tree().Nodes()) {
                const auto* node = static_cast<const TstgGatherTreeNode*>(item);
                m_gatherTree.Append([&](TndRowWriter& row) {
                    row.Int("ID", node->ID());
                    row.Int("ParentID", node->GetParentID());
                    row.Int("NextSiblingID", node->GetNextSiblingID());
                    row.Text("Code", node->Code);
                    row.Text("B_Code", node->B_Code);
                    row.Text("Name", node->Name);
                    row.Text("Units", node->Units);
                    WriteStage(row, node->StageData);
                    row.Bool("IsSubTender", node->IsSubTender);
                    row.Bool("IsSumBase", node->IsSumBase);
                    row.Bool("IsLeaf", node->IsLeaf);
                });
                // Contributions are listed for childless nodes only; the test looks at the actual
                // children, not at the IsLeaf flag.
                if (node->Children().GetCount() == 0)
                    AppendBillsDetails(m_billsDetail, node->ID(), node->SubTenderStages);
            }
        });
    });
}

void TstgGatherData::loadErrors(const TstgGatherCacheData& cache)
{
    m_errorDetail.Fill([&] {
        for (const TstgErrorInfo& info : cache.ErrorInfos()) {
            // The two codes are joined without a separator, so when one of them is empty the other
            // stands alone.
            const QString relaCode = info.Node->Code + info.Node->B_Code;
            for (const TstgGatherTreeNode* leaf : info.Leaves) {
                for (const auto& entry : leaf->SubTenderStages.Items()) {
                    // Each contribution makes its own row: a leaf with one row from one tender and
                    // two from another gives three. A base leaf priced by quantity with
                    // contributions of quantity 10, amount 500 and quantity 0, amount 80 lists
                    // only the second, by the same test that led to the finding.
                    for (const TstgSubTenderDetailData& detail : entry->Details) {
                        // A base item lists only what does not reach the main tender.
                        if (leaf->IsSumBase && !TstgErrorChecker::LosesContractMeasure(*leaf, detail.StageData))
                            continue;
                        m_errorDetail.Append([&](TndRowWriter& row) {
                            row.Int("TenderID", entry->TenderID);
                            row.Text("RelaCode", relaCode);
                            // The tender comes from the leaf's entry, so one finding shared by
                            // several tenders points each of them to a row of its own file.
                            row.Int("RelaSerialNo", relaSerialNo(*info.Node, entry->TenderID, detail));
                            row.Text("DetailCode", leaf->Code + leaf->B_Code);
                            row.Int("DetailSerialNo", detail.SerialNo);
                            row.Int("ErrorType", info.ErrorType);
                            row.Float("DealQuantity", detail.StageData.DealQuantity);
                            row.Float("DealTotalPrice", detail.StageData.DealTotalPrice);
                        });
                    }
                }
            }
        }
    });
}
