/*
 * Holds the gathered items, the tenders and the contributions as tables with linked views. The
 * constructor sets up the links, and LoadFromCache then fills the tables and opens the views.
 * Moving to another item refilters the contributions to that item. Tender names are looked up by
 * ID when a contribution is displayed.
 */
#include "gather/subcontract/TstgGclGatherData.h"

#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "gather/subcontract/StgFields.h"
#include "gather/subcontract/StgResultTables.h"
#include "gather/subcontract/TstgGclGather.h"

using namespace stg;

namespace
{

constexpr auto kInt = TndFieldType::Integer;
constexpr auto kWide = TndFieldType::WideString;
constexpr auto kFloat = TndFieldType::Float;

const FieldDef kGatherGclFields[]
    = { { "ID", kInt }, { "B_Code", kWide, 50 }, { "IndexCode", kWide, 255 }, { "Name", kWide, 255 },
          { "Units", kWide, 20 }, { "DealQuantity", kFloat }, { "QcQuantity", kFloat }, { "DealTotalPrice", kFloat },
          { "QcTotalPrice", kFloat }, { "QcBGLCode", kWide, 255 }, { "QcBGLNum", kWide, 255 }, { "Price", kFloat } };

const FieldDef kSubTenderFields[] = { { "ID", kInt }, { "Name", kWide, 255 } };

} // namespace

TstgGclGatherData::TstgGclGatherData()
    : m_gatherGcl(QStringLiteral("nddGatherGcl"), kGatherGclFields, QStringLiteral("ndvGatherGcl"))
    , m_subTenders(QStringLiteral("nddSubTenders"), kSubTenderFields, QStringLiteral("ndvSubTenders"))
    , m_billsDetail(QStringLiteral("nddBillsDetail"), kBillsDetailFields, QStringLiteral("ndvBillsDetail"))
{
    // Done before any view is opened, so the filter and the texts apply from the first display.
    // The handlers capture this object and refer to its views.
    attachViewHandlers();
}

TstgGclGatherData::~TstgGclGatherData() = default;

void TstgGclGatherData::attachViewHandlers()
{
    ndvGatherGcl().OnGetText = [](QString& text, TndDataRecord*, TndValue* value, TndViewColumn*, bool) {
        // Blanks zero figures in the display only; the stored value stays 0. Integer fields such
        // as ID are not touched.
        if (value && !value->IsNull() && value->DataType() == TndFieldType::Float && value->AsFloat() == 0)
            text.clear();
    };
    ndvGatherGcl().OnCurrentChanged = [this](TndDataRecord*) { ndvBillsDetail().Refilter(); };
    ndvBillsDetail().OnFilterRecord = [this](TndDataRecord* record, bool& allow) {
        const TndDataRecord* current = ndvGatherGcl().Current();
        // Without a current item no contribution is shown, rather than those of all items.
        allow = current && intOf(record, "BillsID") == intOf(current, "ID");
    };
    ndvBillsDetail().OnGetText = [this](QString& text, TndDataRecord* record, TndValue*, TndViewColumn* column, bool) {
        if (column && column->FieldName() == QLatin1String("TenderName"))
            text = SubTenderName(intOf(record, "TenderID"));
    };
    ndvBillsDetail().SetFiltered(true);
}

QString TstgGclGatherData::SubTenderName(int tenderID) const
{
    return SubTenderNameIn(nddSubTenders(), tenderID);
}

void TstgGclGatherData::LoadFromCache(const TstgGatherGclCacheData& cache)
{
    AppendSubTenders(m_subTenders, cache.SubTenders());
    // The items' update ends last, after their details'.
    m_gatherGcl.Fill([&] {
        m_billsDetail.Fill([&] {
            // One pass fills both tables, so an item's contributions are appended right after its
            // own row.
            for (const auto& item : cache.Items()) {
                m_gatherGcl.Append([&](TndRowWriter& row) {
                    row.Int("ID", item->ID);
                    row.Text("B_Code", item->B_Code);
                    row.Text("IndexCode", item->IndexCode);
                    row.Text("Name", item->Name);
                    row.Text("Units", item->Units);
                    row.Float("Price", item->Price);
                    WriteStage(row, item->StageData);
                });
                // The item's ID is passed along because the view filter matches BillsID against
                // it.
                AppendBillsDetails(m_billsDetail, item->ID, item->SubTenderStages);
            }
        });
    });
    // The index is added only if the data set does not have it yet.
    if (!nddGatherGcl().FindIndex(QStringLiteral("idxIndexCode")))
        nddGatherGcl().AddIndex(QStringLiteral("idxIndexCode"), QStringLiteral("IndexCode"));
    // The view sorts by the key made from the bills number, while the data set keeps the order of
    // creation.
    ndvGatherGcl().SetIndexName(QStringLiteral("idxIndexCode"));
    ndvGatherGcl().Open();
    ndvBillsDetail().Open();
    // The filter depends on the current item, so it is run again now that both views are open.
    ndvBillsDetail().Refilter();
    ndvSubTenders().Open();
}
