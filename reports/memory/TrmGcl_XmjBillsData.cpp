#include "reports/memory/TrmGcl_XmjBillsData.h"

#include "dataset/TndDataSet.h"
#include "measure/gathers/TGclGatherModel.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/TReportTable.h"

#include <QHash>

#include <algorithm>

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "IndexCode", kText, 50 }, { "IndexID", kInt }, { "B_Code", kText, 50 },
    { "Name", kWide, 200 }, { "Units", kWide, 20 }, { "Price", kFloat }, { "Code", kText, 50 },
    { "Peg", kWide, 50 }, { "NameDanWei", kWide, 200 }, { "NameFenBu", kWide, 200 },
    { "NameFenXiang", kWide, 200 }, { "NameUnit", kWide, 200 }, { "Position", kWide, 255 },
    { "DrawingCode", kWide, 50 },
    { "OrgQuantity", kFloat }, { "OrgTotalPrice", kFloat }, { "MisQuantity", kFloat }, { "MisTotalPrice", kFloat },
    { "OthQuantity", kFloat }, { "OthTotalPrice", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat },
    { "DealQuantity", kFloat }, { "DealTotalPrice", kFloat }, { "DifferQuantity", kFloat },
    { "DifferTotalPrice", kFloat }, { "NewPrice", kFloat },
};
// clang-format on

// One row before it is written: the rows are ordered by IndexCode, then
// IndexID, equal keys in the order made.
struct Row {
    QString IndexCode;
    int IndexID = 0;
    const TGclNode* Item = nullptr;
    const TDetailGclNode* Detail = nullptr; // nullptr on a head row
    bool WithIdentity = false; // a detail row carrying the item's identity
};

void writeLedgerValues(TReportRowWriter& row, const TGclAmounts& v)
{
    row.Float("OrgQuantity", v.OrgQuantity);
    row.Float("OrgTotalPrice", v.OrgTotalPrice);
    row.Float("MisQuantity", v.MisQuantity);
    row.Float("MisTotalPrice", v.MisTotalPrice);
    row.Float("OthQuantity", v.OthQuantity);
    row.Float("OthTotalPrice", v.OthTotalPrice);
    row.Float("Quantity", v.Quantity);
    row.Float("TotalPrice", v.TotalPrice);
}

void writeRow(TReportTable& table, const Row& r)
{
    TReportRowWriter row(table, table.Append());
    const TGclNode& item = *r.Item;
    row.Text("IndexCode", r.IndexCode);
    row.Int("IndexID", r.IndexID);
    if (!r.Detail || r.WithIdentity) {
        row.Text("B_Code", item.B_Code);
        row.Text("Name", item.Name);
        row.Text("Units", item.Units);
        row.Float("Price", item.Price);
    }
    if (!r.Detail) {
        writeLedgerValues(row, item);
        row.Float("DealQuantity", item.DealQuantity);
        row.Float("DealTotalPrice", item.DealTotalPrice);
        row.Float("DifferQuantity", item.DealQuantity - item.Quantity);
        row.Float("DifferTotalPrice", item.DealTotalPrice - item.TotalPrice);
        return;
    }
    writeLedgerValues(row, *r.Detail);
    if (const TLeafXmjNode* xmj = r.Detail->LeafXmj) {
        row.Text("Code", xmj->Code);
        row.Text("Peg", xmj->Peg);
        row.Text("NameDanWei", xmj->NameDanWei);
        row.Text("NameFenBu", xmj->NameFenBu);
        row.Text("NameFenXiang", xmj->NameFenXiang);
        row.Text("NameUnit", xmj->NameUnit);
        row.Text("Position", xmj->Position);
        row.Text("DrawingCode", xmj->DrawingCode);
    }
}

// The sort key of each item's rows. Items that share a code (and differ in
// name, unit or price) would share the code's key, and the order by key and
// number would put all their head rows before all their details; the second
// and later of them get the key followed by a unit separator and their
// number among them. The separator sorts below every character a longer
// code's key goes on with, so such an item still follows the first one at
// once, before the items of longer codes.
QString itemKey(const TGclNode& item, QHash<QString, int>& seen)
{
    const int before = seen[item.IndexCode]++;
    if (before == 0)
        return item.IndexCode;
    return item.IndexCode + QChar(0x1F) + QStringLiteral("%1").arg(before + 1, 3, 10, QLatin1Char('0'));
}

std::vector<Row> rowsOf(const std::vector<TGclNode*>& items, int variant)
{
    std::vector<Row> rows;
    QHash<QString, int> seen;
    int counter = 0;
    for (const TGclNode* item : items) {
        const QString key = itemKey(*item, seen);
        if (variant == 0 || variant == 2)
            rows.push_back({ key, 0, item, nullptr, false });
        for (int i = 0; i < item->GetDetailGclCount(); ++i) {
            if (variant == 0)
                rows.push_back({ key, counter++, item, &item->GetDetailGcl(i), false });
            else if (variant == 1)
                rows.push_back({ key, i + 1, item, &item->GetDetailGcl(i), true });
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const int byCode = QString::compare(a.IndexCode, b.IndexCode);
        return byCode != 0 ? byCode < 0 : a.IndexID < b.IndexID;
    });
    return rows;
}

} // namespace

TrmGcl_XmjBillsData::TrmGcl_XmjBillsData()
    : m_table(std::make_unique<TReportTable>(QStringLiteral("cdsGcl"), kFields))
{
}

TrmGcl_XmjBillsData::~TrmGcl_XmjBillsData() = default;

TndDataSet* TrmGcl_XmjBillsData::GetDataSet(const TMemoryReportRequest& request)
{
    return request.Tender ? GetDataSet(*request.Tender, request.Args.value(0, 0)) : nullptr;
}

TndDataSet* TrmGcl_XmjBillsData::GetDataSet(TProjectData& tender, int variant)
{
    // Variant 2 shows the head rows only: they alone are written, and the
    // filter that says so is kept on the table for the views.
    if (variant == 2)
        m_table->Reset(QStringLiteral("B_Code <> ''"), true);
    else
        m_table->Reset();
    try {
        m_table->Fill([&] {
            if (variant < 0 || variant > 2)
                return;
            TGclGatherModel model(tender);
            model.DealDetails = true;
            model.OnGathered
                = [&](const std::vector<TGclNode*>& items, const std::vector<TLeafXmjNode*>&, const TGatherNode&) {
                      // The engine reads the rows as they stand: they are written
                      // in the index's order, and the head rows alone for variant 2.
                      for (const Row& row : rowsOf(items, variant))
                          writeRow(*m_table, row);
                  };
            model.Execute();
        });
    } catch (...) {
        m_table->SetIndexFieldNames(QStringLiteral("IndexCode;IndexID"));
        throw;
    }
    m_table->SetIndexFieldNames(QStringLiteral("IndexCode;IndexID"));
    return &m_table->DataSet();
}
