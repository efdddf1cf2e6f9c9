// The data fetch of a report: the fields' values by the template's data
// kind, through the host's events.
#include "printcom/data/PrintComData.h"
#include "printcom/template/TPrintCom.h"

namespace
{

template <class T> QList<T*> listOf(const std::vector<std::unique_ptr<T>>& owned)
{
    QList<T*> list;
    for (const auto& object : owned)
        list << object.get();
    return list;
}

// The values of fields as they were, put back when a fetch fails halfway so
// that no field keeps the rows of a fetch that did not come whole.
class FieldValuesSnapshot
{
public:
    explicit FieldValuesSnapshot(const QList<TFieldRec*>& fields)
    {
        for (TFieldRec* field : fields)
            m_saved.push_back({ field, field->Values, field->ValueCount, field->SpareCount });
    }
    void restore() const
    {
        for (const Saved& saved : m_saved) {
            saved.field->Values = saved.values;
            saved.field->ValueCount = saved.valueCount;
            saved.field->SpareCount = saved.spareCount;
        }
    }

private:
    struct Saved {
        TFieldRec* field;
        QVector<QVariant> values;
        int valueCount;
        int spareCount;
    };
    std::vector<Saved> m_saved;
};

} // namespace

void TPrintCom::FetchData()
{
    const FieldValuesSnapshot before(m_lists.BillFields + m_lists.FlowFields);
    try {
        fetchLevels();
    } catch (...) {
        before.restore();
        throw;
    }
    MarkDataFetched();
}

void TPrintCom::fetchLevels()
{
    TFetchContext context;
    context.Handlers.OnSetParam = OnSetParamEvent;
    context.Handlers.OnSetStreamType = OnSetStreamTypeEvent;
    context.Handlers.OnGetDataSet = OnGetDatasetEvent;
    context.Handlers.OnGetDataView = OnGetDataViewEvent;
    context.Handlers.OnGetConnection = OnGetDataConnection;
    context.TempFolder = TempFolder();
    context.TemplateName = Settings.TemplateName;
    context.QueryBounds = QueryBounds;
    const TDBInfoRec& db = Settings.DbInfo;
    const TTemplateLists& l = m_lists;
    switch (db.DataKind) {
    case 0:
    case 1:
    case 2:
    case 3:
        PrintComData::RunBdeQueries(db, l.BillParams, listOf(l.BillQueries), l.BillFields, context);
        PrintComData::RunBdeQueries(db, l.FlowParams, listOf(l.FlowQueries), l.FlowFields, context);
        break;
    case 4:
        PrintComData::RunAdoQueries(db, l.BillParams, listOf(l.BillQueries), l.BillFields, context);
        PrintComData::RunAdoQueries(db, l.FlowParams, listOf(l.FlowQueries), l.FlowFields, context);
        break;
    // The host's data sets: the rows first, so that the heading the bill
    // asks for next can describe what the rows were gathered from.
    case 5:
        PrintComData::FetchFromDataSets(listOf(l.FlowDatasets), l.FlowFields, context);
        PrintComData::FetchFromDataSets(listOf(l.BillDatasets), l.BillFields, context);
        break;
    case 6:
        PrintComData::FetchFromDataViews(listOf(l.FlowDatasets), l.FlowFields, context);
        PrintComData::FetchFromDataViews(listOf(l.BillDatasets), l.BillFields, context);
        break;
    default:
        break;
    }
}

void TPrintCom::MarkDataFetched()
{
    m_state = State::Fetched;
    m_warned.clear(); // a new report run tells its messages again
    m_plan.PageCount = 0;
    m_plan.LayoutKind = 0;
}
