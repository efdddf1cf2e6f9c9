/*
 * Builds the two grid pairs used to show a range: chainage items over their bills, and merged
 * bills over the items they came from. Each constructor makes its grids through makeGrid, adds the
 * columns to the adapters and stacks the two grids in a splitter. Later SetData only swaps the
 * data views behind the adapters, while the columns stay. Neither frame links its upper grid to
 * its lower one; both simply get views of the same data object.
 */
#include "ui/partition/TtpPegFrames.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "gather/partition/TtpPegGclGatherData.h"
#include "gather/partition/TtpPeg_GclData.h"
#include "ui/panes/PaneSupport.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace
{
constexpr Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment C = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;

// A read-only grid bound through its adapter.
TndGridDBA* makeGrid(QWidget* owner, TKXGrid* grid, const char* name, int fixedRows)
{
    // The name is read as Latin-1, so it has to stay plain ASCII.
    grid->setObjectName(QLatin1String(name));
    SetupPaneGrid(*grid, fixedRows);
    auto* adapter = new TndGridDBA(owner);
    adapter->SetExtendRowCount(0);
    adapter->SetOptions({});
    adapter->SetGrid(grid);
    return adapter;
}

void stackVertically(QWidget* owner, QWidget* top, QWidget* bottom)
{
    // The stretch factors share extra height 3 to 2 in favour of the upper grid.
    auto* splitter = new QSplitter(Qt::Vertical, owner);
    splitter->addWidget(top);
    splitter->addWidget(bottom);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

// The merged or plain bills columns both frames show.
void addBillsColumns(TndGridColumnList& columns)
{
    // One list for both frames, so a column changed here changes in the bills under the chainage
    // items and in the merged bills alike.
    AddPaneColumns(columns,
        { { "B_Code", "清单编号", 80, L, true }, { "Name", "名称", 200, L, true }, { "Units", "单位", 45, C, true },
            { "Price", "单价", 80, R, true }, { "Quantity", "数量", 80, R, true },
            { "TotalPrice", "金额", 80, R, true } });
}

} // namespace

// Each grid is declared before its adapter in the class, and members are initialised in that
// order, so makeGrid gets a grid that exists. The chainage grid takes two title rows, the bills
// grid one.
TtpPeg_GclFrame::TtpPeg_GclFrame(QWidget* parent)
    : QWidget(parent)
    , m_zgPeg(new TKXGrid(this))
    , m_pegAdapter(makeGrid(this, m_zgPeg, "zgPeg", 2))
    , m_zgGclBills(new TKXGrid(this))
    , m_billsAdapter(makeGrid(this, m_zgGclBills, "zgGclBills", 1))
{
    setObjectName(QStringLiteral("TtpPeg_GclFrame"));
    // A "|" divides a caption between the two title rows: "起点" stands above "桩号" and "值". The
    // second column of a pair has an empty upper part, so the pair has to stay side by side and in
    // this order.
    AddPaneColumns(m_pegAdapter->Columns(),
        { { "Code", "项目节编号", 120, L, true }, { "Name", "名称", 200, L, true }, { "Units", "单位", 45, C, true },
            { "TotalPrice", "金额", 80, R, true }, { "BeginPeg", "起点|桩号", 60, L, true, "2|1" },
            { "BeginPegNum", "|值", 60, R, true, "0|1" }, { "EndPeg", "终点|桩号", 60, L, true, "2|1" },
            { "EndPegNum", "|值", 60, R, true, "0|1" }, { "DrawingCode", "图号", 80, L, true } });
    TndGridColumnList& pegColumns = m_pegAdapter->Columns();
    // Captions without a "|" stretch over both title rows. That is five of the nine columns here,
    // such as "名称"; the four start and end columns keep their split titles. It has to run after
    // the columns have been added.
    for (int i = 0; i < pegColumns.Count(); ++i) {
        TndGridColumnTitle& title = pegColumns.GetItem(i)->Title();
        if (!title.Caption().contains(QLatin1Char('|')))
            title.SetCaptionAcrossRows(2);
    }
    addBillsColumns(m_billsAdapter->Columns());
    stackVertically(this, m_zgPeg, m_zgGclBills);
}

void TtpPeg_GclFrame::SetData(TtpPeg_GclData* data)
{
    // The adapters are given the addresses of views inside the data object, so SetData has to be
    // called with null or other data before that object goes. Both adapters change together, so
    // the two grids never show different ranges.
    m_pegAdapter->SetDataView(data ? &data->ndvPeg() : nullptr);
    m_billsAdapter->SetDataView(data ? &data->ndvGclBills() : nullptr);
}

TtpPegGclGatherFrame::TtpPegGclGatherFrame(QWidget* parent)
    : QWidget(parent)
    , m_zgGclGather(new TKXGrid(this))
    , m_gatherAdapter(makeGrid(this, m_zgGclGather, "zgGclGather", 1))
    , m_zgGclRela(new TKXGrid(this))
    , m_relaAdapter(makeGrid(this, m_zgGclRela, "zgGclRela", 1))
{
    setObjectName(QStringLiteral("TtpPegGclGatherFrame"));
    addBillsColumns(m_gatherAdapter->Columns());
    // The lower grid names its fields with a PegXmj prefix, unlike the Code, Name and Units of the
    // chainage grid above.
    AddPaneColumns(m_relaAdapter->Columns(),
        { { "PegXmjCode", "项目节编号", 120, L, true }, { "PegXmjName", "名称", 200, L, true },
            { "PegXmjUnits", "单位", 45, C, true }, { "Quantity", "数量", 80, R, true },
            { "TotalPrice", "金额", 80, R, true }, { "DrawingCode", "图号", 80, L, true } });
    stackVertically(this, m_zgGclGather, m_zgGclRela);
}

void TtpPegGclGatherFrame::SetData(TtpPegGclGatherData* data)
{
    // As in the other frame, both views come from one object and are cleared together by null.
    m_gatherAdapter->SetDataView(data ? &data->ndvGclGather() : nullptr);
    m_relaAdapter->SetDataView(data ? &data->ndvGclRela() : nullptr);
}
