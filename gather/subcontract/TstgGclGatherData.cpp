#include "gather/subcontract/TstgGclGatherData.h"

#include "dataset/TndDataView.h"
#include "dataset/TndMemoryProvider.h"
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
    : m_gatherGclProvider(std::make_unique<TndMemoryProvider>())
    , m_subTendersProvider(std::make_unique<TndMemoryProvider>())
    , m_billsDetailProvider(std::make_unique<TndMemoryProvider>())
    , m_gatherGcl(std::make_unique<TndDataSet>(QStringLiteral("nddGatherGcl")))
    , m_subTenders(std::make_unique<TndDataSet>(QStringLiteral("nddSubTenders")))
    , m_billsDetail(std::make_unique<TndDataSet>(QStringLiteral("nddBillsDetail")))
    , m_gatherGclView(std::make_unique<TndDataView>(QStringLiteral("ndvGatherGcl")))
    , m_subTendersView(std::make_unique<TndDataView>(QStringLiteral("ndvSubTenders")))
    , m_billsDetailView(std::make_unique<TndDataView>(QStringLiteral("ndvBillsDetail")))
{
    createTables();
    attachViewHandlers();
}

TstgGclGatherData::~TstgGclGatherData()
{
    m_billsDetailView.reset();
    m_subTendersView.reset();
    m_gatherGclView.reset();
}

void TstgGclGatherData::createTables()
{
    AddFieldDefs(*m_gatherGcl, kGatherGclFields);
    AddFieldDefs(*m_subTenders, kSubTenderFields);
    AddFieldDefs(*m_billsDetail, kBillsDetailFields);
    OpenResultTable(*m_gatherGcl, *m_gatherGclProvider, *m_gatherGclView);
    OpenResultTable(*m_subTenders, *m_subTendersProvider, *m_subTendersView);
    OpenResultTable(*m_billsDetail, *m_billsDetailProvider, *m_billsDetailView);
}

void TstgGclGatherData::attachViewHandlers()
{
    m_gatherGclView->OnGetText = [](QString& text, TndDataRecord*, TndValue* value, TndViewColumn*, bool) {
        if (value && !value->IsNull() && value->DataType() == TndFieldType::Float && value->AsFloat() == 0)
            text.clear();
    };
    m_gatherGclView->OnCurrentChanged = [this](TndDataRecord*) { m_billsDetailView->Refilter(); };
    m_billsDetailView->OnFilterRecord = [this](TndDataRecord* record, bool& allow) {
        const TndDataRecord* current = m_gatherGclView->Current();
        allow = current && intOf(record, "BillsID") == intOf(current, "ID");
    };
    m_billsDetailView->OnGetText
        = [this](QString& text, TndDataRecord* record, TndValue*, TndViewColumn* column, bool) {
              if (column && column->FieldName() == QLatin1String("TenderName"))
                  text = SubTenderName(intOf(record, "TenderID"));
          };
    m_billsDetailView->SetFiltered(true);
}

QString TstgGclGatherData::SubTenderName(int tenderID) const
{
    return SubTenderNameIn(*m_subTenders, tenderID);
}

void TstgGclGatherData::LoadFromCache(const TstgGatherGclCacheData& cache)
{
    AppendSubTenders(*m_subTenders, cache.SubTenders());
    {
        const TndDataSet::UpdateGuard items(*m_gatherGcl);
        const TndDataSet::UpdateGuard details(*m_billsDetail);
        for (const auto& item : cache.Items()) {
            {
                NewRecord record(*m_gatherGcl);
                setInt(record.get(), "ID", item->ID);
                setText(record.get(), "B_Code", item->B_Code);
                setText(record.get(), "IndexCode", item->IndexCode);
                setText(record.get(), "Name", item->Name);
                setText(record.get(), "Units", item->Units);
                setFloat(record.get(), "Price", item->Price);
                WriteStage(record.get(), item->StageData);
            }
            for (const auto& entry : item->SubTenderStages.Items()) {
                for (const TstgSubTenderDetailData& detail : entry->Details) {
                    NewRecord record(*m_billsDetail);
                    setInt(record.get(), "BillsID", item->ID);
                    setInt(record.get(), "TenderID", entry->TenderID);
                    setInt(record.get(), "SerialNo", detail.SerialNo);
                    WriteStage(record.get(), detail.StageData);
                }
            }
        }
    }
    if (!m_gatherGcl->FindIndex(QStringLiteral("idxIndexCode")))
        m_gatherGcl->AddIndex(QStringLiteral("idxIndexCode"), QStringLiteral("IndexCode"));
    m_gatherGclView->SetIndexName(QStringLiteral("idxIndexCode"));
    m_gatherGclView->Open();
    m_billsDetailView->Open();
    m_billsDetailView->Refilter();
    m_subTendersView->Open();
}
