#include "gather/subcontract/TstgGatherData.h"

#include "dataset/TndDataView.h"
#include "dataset/TndMemoryProvider.h"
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

const FieldDef kGatherTreeFields[]
    = { { "ID", kInt }, { "ParentID", kInt }, { "NextSiblingID", kInt }, { "Code", kWide, 50 }, { "B_Code", kWide, 50 },
          { "Name", kWide, 255 }, { "Units", kWide, 20 }, { "DealQuantity", kFloat }, { "QcQuantity", kFloat },
          { "IsSubTender", kBool }, { "DealTotalPrice", kFloat }, { "QcTotalPrice", kFloat },
          { "QcBGLCode", kWide, 255 }, { "QcBGLNum", kWide, 255 }, { "IsSumBase", kBool }, { "IsLeaf", kBool } };

// ErrorCount: the number of error rows of the tender, for the column
// "未正确汇总" of the result window.
const FieldDef kSubTenderFields[] = { { "ID", kInt }, { "Name", kWide, 255 }, { "ErrorCount", kInt } };

const FieldDef kErrorDetailFields[] = { { "TenderID", kInt }, { "TenderName", kWide, 255 }, { "RelaCode", kWide, 50 },
    { "RelaSerialNo", kInt }, { "DetailCode", kWide, 50 }, { "DetailSerialNo", kInt }, { "ErrorType", kInt } };

// The row of the classified node in a tender: the detail's own row when the
// node is a leaf item, else the first row of the node's entry for the tender.
int relaSerialNo(const TstgGatherTreeNode& classified, int tenderID, const TstgSubTenderDetailData& detail)
{
    if (classified.IsLeaf)
        return detail.SerialNo;
    const TstgSubTenderStageData* entry = classified.SubTenderStages.Find(tenderID);
    return entry && !entry->Details.empty() ? entry->Details.front().SerialNo : 0;
}

} // namespace

TstgGatherData::TstgGatherData()
    : m_gatherTreeProvider(std::make_unique<TndMemoryProvider>())
    , m_subTendersProvider(std::make_unique<TndMemoryProvider>())
    , m_billsDetailProvider(std::make_unique<TndMemoryProvider>())
    , m_errorDetailProvider(std::make_unique<TndMemoryProvider>())
    , m_gatherTree(std::make_unique<TndDataSet>(QStringLiteral("nddGatherTree")))
    , m_subTenders(std::make_unique<TndDataSet>(QStringLiteral("nddSubTenders")))
    , m_billsDetail(std::make_unique<TndDataSet>(QStringLiteral("nddBillsDetail")))
    , m_errorDetail(std::make_unique<TndDataSet>(QStringLiteral("nddErrorDetail")))
    , m_gatherTreeView(std::make_unique<TndDataView>(QStringLiteral("ndvGatherTree")))
    , m_subTendersView(std::make_unique<TndDataView>(QStringLiteral("ndvSubTenders")))
    , m_billsDetailView(std::make_unique<TndDataView>(QStringLiteral("ndvBillsDetail")))
    , m_errorDetailView(std::make_unique<TndDataView>(QStringLiteral("ndvErrorDetail")))
{
    createTables();
    attachViewHandlers();
}

TstgGatherData::~TstgGatherData()
{
    m_errorDetailView.reset();
    m_billsDetailView.reset();
    m_subTendersView.reset();
    m_gatherTreeView.reset();
}

void TstgGatherData::createTables()
{
    AddFieldDefs(*m_gatherTree, kGatherTreeFields);
    AddFieldDefs(*m_subTenders, kSubTenderFields);
    AddFieldDefs(*m_billsDetail, kBillsDetailFields);
    AddFieldDefs(*m_errorDetail, kErrorDetailFields);
    OpenResultTable(*m_gatherTree, *m_gatherTreeProvider, *m_gatherTreeView);
    OpenResultTable(*m_subTenders, *m_subTendersProvider, *m_subTendersView);
    OpenResultTable(*m_billsDetail, *m_billsDetailProvider, *m_billsDetailView);
    OpenResultTable(*m_errorDetail, *m_errorDetailProvider, *m_errorDetailView);
    m_errorDetail->AddIndex(QStringLiteral("idxTenderID"), QStringLiteral("TenderID"));
}

bool TstgGatherData::sameID(const TndDataRecord* record, const char* field, const TndDataRecord* current)
{
    return current && valueOf(current, "ID") && intOf(record, field) == intOf(current, "ID");
}

void TstgGatherData::attachViewHandlers()
{
    m_gatherTreeView->OnGetText = [](QString& text, TndDataRecord*, TndValue* value, TndViewColumn*, bool) {
        if (value && !value->IsNull() && value->DataType() == TndFieldType::Float && value->AsFloat() == 0)
            text.clear();
    };
    m_gatherTreeView->OnCurrentChanged = [this](TndDataRecord*) { m_billsDetailView->Refilter(); };
    m_billsDetailView->OnFilterRecord = [this](TndDataRecord* record, bool& allow) {
        allow = sameID(record, "BillsID", m_gatherTreeView->Current());
    };
    m_subTendersView->OnCurrentChanged = [this](TndDataRecord*) { m_errorDetailView->Refilter(); };
    m_errorDetailView->OnFilterRecord = [this](TndDataRecord* record, bool& allow) {
        allow = sameID(record, "TenderID", m_subTendersView->Current());
    };
    m_billsDetailView->OnGetText
        = [this](QString& text, TndDataRecord* record, TndValue*, TndViewColumn* column, bool) {
              if (column && column->FieldName() == QLatin1String("TenderName"))
                  text = SubTenderName(intOf(record, "TenderID"));
          };
    m_errorDetailView->OnGetText
        = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool) {
              if (!column)
                  return;
              if (column->FieldName() == QLatin1String("TenderName"))
                  text = SubTenderName(intOf(record, "TenderID"));
              else if (column->FieldName() == QLatin1String("ErrorType"))
                  text = ErrorTypeText(value && !value->IsNull() ? value->AsInteger() : 0);
          };
    m_billsDetailView->SetFiltered(true);
    m_errorDetailView->SetFiltered(true);
}

QString TstgGatherData::SubTenderName(int tenderID) const
{
    return SubTenderNameIn(*m_subTenders, tenderID);
}

int TstgGatherData::ErrorCount(int tenderID) const
{
    int count = 0;
    for (int i = 0; i < m_errorDetail->RecordCount(); ++i)
        count += intOf(m_errorDetail->Records(i), "TenderID") == tenderID ? 1 : 0;
    return count;
}

void TstgGatherData::LoadFromCache(const TstgGatherCacheData& cache)
{
    AppendSubTenders(*m_subTenders, cache.SubTenders());
    loadTree(cache);
    loadErrors(cache);
    {
        const TndDataSet::UpdateGuard subTenders(*m_subTenders);
        for (int i = 0; i < m_subTenders->RecordCount(); ++i) {
            TndDataRecord* record = m_subTenders->Records(i);
            const TndDataRecord::UpdateGuard edit(*record);
            setInt(record, "ErrorCount", ErrorCount(intOf(record, "ID")));
        }
    }
    m_gatherTreeView->Open();
    m_billsDetailView->Open();
    m_billsDetailView->Refilter();
    m_subTendersView->Open();
    m_errorDetailView->Open();
    m_errorDetailView->Refilter();
}

void TstgGatherData::loadTree(const TstgGatherCacheData& cache)
{
    const TndDataSet::UpdateGuard tree(*m_gatherTree);
    const TndDataSet::UpdateGuard details(*m_billsDetail);
    for (TCacheNode* item : cache.Tree().Nodes()) {
        const auto* node = static_cast<const TstgGatherTreeNode*>(item);
        {
            NewRecord record(*m_gatherTree);
            setInt(record.get(), "ID", node->ID());
            setInt(record.get(), "ParentID", node->GetParentID());
            setInt(record.get(), "NextSiblingID", node->GetNextSiblingID());
            setText(record.get(), "Code", node->Code);
            setText(record.get(), "B_Code", node->B_Code);
            setText(record.get(), "Name", node->Name);
            setText(record.get(), "Units", node->Units);
            WriteStage(record.get(), node->StageData);
            setBool(record.get(), "IsSubTender", node->IsSubTender);
            setBool(record.get(), "IsSumBase", node->IsSumBase);
            setBool(record.get(), "IsLeaf", node->IsLeaf);
        }
        if (node->Children().GetCount() > 0)
            continue;
        for (const auto& entry : node->SubTenderStages.Items()) {
            for (const TstgSubTenderDetailData& detail : entry->Details) {
                NewRecord record(*m_billsDetail);
                setInt(record.get(), "BillsID", node->ID());
                setInt(record.get(), "TenderID", entry->TenderID);
                setInt(record.get(), "SerialNo", detail.SerialNo);
                WriteStage(record.get(), detail.StageData);
            }
        }
    }
}

void TstgGatherData::loadErrors(const TstgGatherCacheData& cache)
{
    const TndDataSet::UpdateGuard errors(*m_errorDetail);
    for (const TstgErrorInfo& info : cache.ErrorInfos()) {
        const QString relaCode = info.Node->Code + info.Node->B_Code;
        for (const TstgGatherTreeNode* leaf : info.Leaves) {
            for (const auto& entry : leaf->SubTenderStages.Items()) {
                for (const TstgSubTenderDetailData& detail : entry->Details) {
                    NewRecord record(*m_errorDetail);
                    setInt(record.get(), "TenderID", entry->TenderID);
                    setText(record.get(), "RelaCode", relaCode);
                    setInt(record.get(), "RelaSerialNo", relaSerialNo(*info.Node, entry->TenderID, detail));
                    setText(record.get(), "DetailCode", leaf->Code + leaf->B_Code);
                    setInt(record.get(), "DetailSerialNo", detail.SerialNo);
                    setInt(record.get(), "ErrorType", info.ErrorType);
                }
            }
        }
    }
}
