/*
 * Shows gathered bill items in an upper grid and three switchable detail pages below, each grid
 * fed by a view of m_data through its own adapter. Refresh reloads the data and then decides from
 * the number of periods whether the measured columns appear; that flag and the price-change switch
 * meet in applyColumnVisibility. Row colours come from comparing an item with its neighbours and
 * its measured quantity with a limit. The locate commands take a bills ID from the current row of
 * the first detail page and pass it to callbacks set from outside.
 */
#include "ui/pages/TBillsGatherFrame.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "measure/gathers/TBillsGatherData.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TSupportManager.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "ui/common/WaitCursor.h"
#include "ui/panes/PaneSupport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment C = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;

// The columns of the measured groups ("本期…", "截止本期…"); the price-change
// ones among them need the price changes shown as well.
const char* const kMeasuredFields[] = { "CurDealQuantity", "CurDealTotalPrice", "CurQcQuantity", "CurQcTotalPrice",
    "CurGatherQuantity", "CurGatherTotalPrice", "EndDealQuantity", "EndDealTotalPrice", "EndQcQuantity",
    "EndQcTotalPrice", "EndGatherQuantity", "EndGatherTotalPrice" };
const char* const kPriceChangeFields[] = { "CurPcQuantity", "CurPcTotalPrice", "EndPcQuantity", "EndPcTotalPrice" };

// A caption without "|" spans both header rows of a two-row header.
void spanHeaderRows(TndGridColumnList& columns)
{
    columns.BeginUpdate();
    for (int i = 0; i < columns.Count(); ++i) {
        TndGridColumnTitle& title = columns.GetItem(i)->Title();
        if (!title.Caption().contains(QLatin1Char('|')))
            title.SetCaptionAcrossRows(2);
    }
    columns.EndUpdate();
}

// A missing field and a null value both count as 0, so IsOverMeasured always has numbers to work
// with.
double fieldFloat(const TndDataRecord& record, const char* field)
{
    const TndValue* value = record.ValueByName(QLatin1String(field));
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

// The four texts that identify a gathered item, as its row shows them.
struct ItemTexts {
    QString code, name, units, price;
};

// Two neighbouring items look like one item entered twice when they share
// the code but not the name, the name but not the unit, or name and unit but
// not the price.
bool conflict(const ItemTexts& a, const ItemTexts& b)
{
    // Codes are compared without regard to case, names exactly. Items "a-1" and "A-1" named
    // differently conflict here. Past the second test the names are equal, so a different unit or
    // price is enough for a conflict, even when the codes differ.
    if (a.code.compare(b.code, Qt::CaseInsensitive) == 0 && a.name != b.name)
        return true;
    if (a.name != b.name)
        return false;
    return a.units != b.units || a.price != b.price;
}

} // namespace

TBillsGatherFrame::TBillsGatherFrame(TProjectData& tender, TBillsGatherData& data, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_data(data)
    , m_zgGclBills(new TKXGrid(this))
    , m_adapter(new TndGridDBA(this))
    , m_detailPages(new QStackedWidget(this))
    , m_actnLocateMeasureBills(new QAction(QStringLiteral("定位至计量台账"), this))
    , m_actnLocateCompileBills(new QAction(QStringLiteral("定位至台账分解"), this))
{
    setObjectName(QStringLiteral("TBillsGatherFrame"));
    createGatherGrid();
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_zgGclBills);
    splitter->addWidget(createDetails());
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    // Comes last because applyColumnVisibility looks up the gather grid's columns, which
    // createGatherGrid has to have added.
    SetShowPriceChange(false);
}

TBillsGatherFrame::~TBillsGatherFrame()
{
    // The grid is a child widget and is destroyed by the QWidget base, after this class's own
    // members are gone. The handler captures this, so it is cleared here to keep a late repaint
    // from calling into a half-destroyed frame.
    m_zgGclBills->OnCellGetColor = nullptr;
}

void TBillsGatherFrame::createGatherGrid()
{
    TKXGrid& grid = *m_zgGclBills;
    grid.setObjectName(QStringLiteral("zgGclBills"));
    SetupPaneGrid(grid, 2);
    m_adapter->SetExtendRowCount(3);
    // The empty set leaves the adapter's options off, inserting rows among them.
    m_adapter->SetOptions({});
    m_adapter->SetGrid(&grid);
    TndGridColumnList& columns = m_adapter->Columns();
    // The last text gives the columns and rows a caption spans: "2|1" heads a group of two, whose
    // second column has "0|1", and "3|1" heads a group of three. When adding a column to a group,
    // its head's number has to grow with it.
    AddPaneColumns(columns,
        {
            { "IndexCode", "索引编号", 0, L, true },
            { "B_Code", "清单编号", 80, L, true },
            { "Name", "名称", 180, L, true },
            { "Units", "单位", 45, C, true },
            { "Price", "单价", 60, R, true },
            { "NewPrice", "变更单价", 60, R, true },
            { "DealQuantity", "签约合同|数量", 60, R, true, "2|1" },
            { "DealTotalPrice", "|金额", 60, R, true, "0|1" },
            { "Quantity", "0号台账合同|数量", 60, R, true, "2|1" },
            { "TotalPrice", "|金额", 60, R, true, "0|1" },
            { "CurDealQuantity", "本期合同计量|数量", 60, R, true, "2|1" },
            { "CurDealTotalPrice", "|金额", 60, R, true, "0|1" },
            { "CurQcQuantity", "本期数量变更|数量", 60, R, true, "2|1" },
            { "CurQcTotalPrice", "|金额", 60, R, true, "0|1" },
            { "CurPcQuantity", "本期单价变更|数量", 60, R, true, "2|1" },
            { "CurPcTotalPrice", "|金额", 60, R, true, "0|1" },
            { "CurGatherQuantity", "本期完成计量|数量", 60, R, true, "2|1" },
            { "CurGatherTotalPrice", "|金额", 60, R, true, "0|1" },
            { "EndDealQuantity", "截止本期合同计量|数量", 60, R, true, "2|1" },
            { "EndDealTotalPrice", "|金额", 60, R, true, "0|1" },
            { "EndQcQuantity", "截止本期数量变更|数量", 60, R, true, "2|1" },
            { "EndQcTotalPrice", "|金额", 60, R, true, "0|1" },
            { "EndPcQuantity", "截止本期单价变更|数量", 60, R, true, "2|1" },
            { "EndPcTotalPrice", "|金额", 60, R, true, "0|1" },
            { "EndGatherQuantity", "截止本期完成计量|数量", 60, R, true, "2|1" },
            { "EndGatherTotalPrice", "|金额", 60, R, true, "0|1" },
            { "Deal_BGLQuantity", "台账+变更令|数量", 60, R, true, "3|1" },
            { "Deal_BGLTotalPrice", "|金额", 60, R, true, "0|1" },
            { "Deal_BGLPercent", "|完成率(%)", 63, R, true, "0|1" },
        });
    PaneColumnOf(columns, "IndexCode").SetVisible(false);
    // Reads the captions, so it has to follow AddPaneColumns.
    spanHeaderRows(columns);
    m_adapter->SetDataView(&m_data.ndvGclBills());
    grid.OnCellGetColor
        = [this](TKxGridModel*, const QPoint& coord, TColor& color) { zgGclBillsCellGetColor(coord, color); };
}

QWidget* TBillsGatherFrame::createDetails()
{
    auto* host = new QWidget(this);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(2, 2, 2, 0);
    buttons->setSpacing(1);
    const char* const captions[] = { " 所属项目节 ", " 相关签约清单 ", "相关变更清单" };
    const char* const names[] = { "zgDetailGclBills", "zgDetailDealBills", "zgDetailBGLBills" };
    for (int page = 0; page < 3; ++page) {
        Detail& detail = m_details[page];
        detail.button = new QToolButton(host);
        detail.button->setText(QString::fromUtf8(captions[page]));
        detail.button->setCheckable(true);
        detail.button->setAutoRaise(true);
        connect(detail.button, &QToolButton::clicked, this,
            [this, page] { runGuarded([this, page] { ShowDetailPage(page); }); });
        buttons->addWidget(detail.button);
        detail.grid = new TKXGrid(m_detailPages);
        detail.grid->setObjectName(QLatin1String(names[page]));
        // Only the first page has a grouped caption ("截止本期|…"), so only it needs a second header
        // row.
        SetupPaneGrid(*detail.grid, page == dpXmj ? 2 : 1);
        detail.adapter = new TndGridDBA(this);
        detail.adapter->SetExtendRowCount(3);
        detail.adapter->SetOptions({});
        detail.adapter->SetGrid(detail.grid);
        // Pages are added in loop order, so the stack index equals the index into m_details;
        // ShowDetailPage uses one number for both.
        m_detailPages->addWidget(detail.grid);
    }
    buttons->addStretch(1);
    createDetailColumns();

    // The menu belongs to the first detail grid alone, since the locate commands read their ID
    // from that grid's view.
    m_popup = new TPanePopup(*m_details[dpXmj].grid, this);
    m_popup->addAction(m_actnLocateMeasureBills);
    m_popup->addAction(m_actnLocateCompileBills);
    m_popup->OnPopup = [this] { UpdateActions(); };
    connect(m_actnLocateMeasureBills, &QAction::triggered, this, [this] {
        runGuarded([this] {
            // Checks the ID and the callback again, so triggering the action without a usable row
            // or an assigned callback does nothing.
            if (const int id = currentRelaBillsID(); id >= 0 && OnLocateMeasureBills)
                OnLocateMeasureBills(id);
        });
    });
    connect(m_actnLocateCompileBills, &QAction::triggered, this, [this] {
        runGuarded([this] {
            if (const int id = currentRelaBillsID(); id >= 0 && OnLocateCompileBills)
                OnLocateCompileBills(id);
        });
    });

    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(buttons);
    layout->addWidget(m_detailPages, 1);
    ShowDetailPage(dpXmj);
    return host;
}

void TBillsGatherFrame::createDetailColumns()
{
    TndGridColumnList& xmj = m_details[dpXmj].adapter->Columns();
    AddPaneColumns(xmj,
        {
            { "XmjCode", "项目节编号", 0, L, true },
            { "Peg", "桩号", 180, L, true },
            { "Quantity", "数量", 60, R, true },
            { "CurGatherQuantity", "本期完成计量数量", 80, R, true },
            { "EndDealQuantity", "截止本期|合同计量数量", 0, R, true, "3|1" },
            { "EndQcQuantity", "|数量变更计量", 0, R, true, "0|1" },
            { "EndGatherQuantity", "|完成计量数量", 0, R, true, "0|1" },
            { "Percent", "完成率(%)", 80, R, true },
            { "NameDanWei", "单位工程", 0, L, true },
            { "NameFenBu", "分部工程", 0, L, true },
            { "NameFenXiang", "分项工程", 0, L, true },
            { "NameUnit", "计量单元", 0, L, true },
            { "DrawingCode", "图(册)号", 0, L, true },
        });
    spanHeaderRows(xmj);
    AddPaneColumns(m_details[dpDealBills].adapter->Columns(),
        {
            { "B_Code", "清单编号", 0, L, true },
            { "Name", "名称", 0, L, true },
            { "Units", "单位", 45, C, true },
            { "Price", "单价", 60, R, true },
            { "Quantity", "数量", 0, R, true },
            { "TotalPrice", "金额", 0, R, true },
        });
    AddPaneColumns(m_details[dpBGLBills].adapter->Columns(),
        {
            { "BGLCode", "变更令号", 0, L, true },
            { "BGLName", "名称", 0, L, true },
            { "BGLApprovalCode", "批复文号", 0, L, true },
            { "BGLDrawingCode", "变更图号", 0, L, true },
            { "Quantity", "数量", 60, R, true },
            { "TotalPrice", "金额", 60, R, true },
        });
    m_details[dpXmj].adapter->SetDataView(&m_data.ndvDetailGclBills());
    m_details[dpDealBills].adapter->SetDataView(&m_data.ndvDetailDealBills());
    m_details[dpBGLBills].adapter->SetDataView(&m_data.ndvDetailBGLBills());
}

void TBillsGatherFrame::Refresh()
{
    // Lives until the function returns, so the wait cursor covers both the reload and the column
    // update.
    const WaitCursor wait;
    m_data.Refresh();
    SetMeasured(m_tender.PhaseCount() > 0);
}

void TBillsGatherFrame::SetMeasured(bool measured)
{
    m_measured = measured;
    applyColumnVisibility();
}

void TBillsGatherFrame::SetShowPriceChange(bool show)
{
    m_showPriceChange = show;
    applyColumnVisibility();
}

// Combines the two switches. Measured without price changes shows the contract, quantity-change
// and total groups but hides the price-change ones and NewPrice; price changes without measurement
// shows only NewPrice of these columns. The update bracket keeps the changes together before the
// single repaint.
void TBillsGatherFrame::applyColumnVisibility()
{
    TndGridColumnList& columns = m_adapter->Columns();
    columns.BeginUpdate();
    PaneColumnOf(columns, "NewPrice").SetVisible(m_showPriceChange);
    for (const char* field : kMeasuredFields)
        PaneColumnOf(columns, field).SetVisible(m_measured);
    for (const char* field : kPriceChangeFields)
        PaneColumnOf(columns, field).SetVisible(m_measured && m_showPriceChange);
    columns.EndUpdate();
    m_zgGclBills->InvalidateGrid();
}

// The buttons are checkable, so clicking the one for the open page would switch it off; setting
// the state of all three puts it back on. setChecked does not emit clicked, so this does not call
// itself again. An index outside 0 to 2 is ignored.
void TBillsGatherFrame::ShowDetailPage(int page)
{
    if (page < 0 || page > 2)
        return;
    m_detailPages->setCurrentIndex(page);
    for (int i = 0; i < 3; ++i)
        m_details[i].button->setChecked(i == page);
}

int TBillsGatherFrame::CurrentDetailPage() const
{
    return m_detailPages->currentIndex();
}

// ---- colours ---------------------------------------------------------------------

void TBillsGatherFrame::zgGclBillsCellGetColor(const QPoint& coord, TColor& color) const
{
    const TndDataView& view = m_data.ndvGclBills();
    // With two header rows, grid row 2 is record 0 and row 3 is record 1, the first one that can
    // be coloured.
    const int index = coord.y() - m_zgGclBills->FixedRowCount();
    // The first record is the total row, never coloured.
    if (coord.x() < m_zgGclBills->FixedColCount() || index < 1 || index >= view.RecordCount())
        return;
    const auto textsOf = [&view](int i) {
        const TndDataRecord* record = view.Records(i);
        if (!record)
            return ItemTexts {}; // the empty row below the last record
        // Uses the displayed texts, so two prices that differ only beyond the shown decimals count
        // as equal. A field without a view column gives an empty text.
        const auto shown = [&view, i](const char* field) {
            const TndViewColumn* column = view.FindColumn(QLatin1String(field));
            return column ? view.GetDisplayText(i, column->Index()) : QString();
        };
        return ItemTexts { shown("B_Code"), shown("Name"), shown("Units"), shown("Price") };
    };
    const ItemTexts own = textsOf(index);
    // For the last item, index + 1 lies past the records, which textsOf answers with empty texts.
    // The test index > 1 keeps the first item from being compared with the total row.
    if (conflict(own, textsOf(index + 1)) || (index > 1 && conflict(own, textsOf(index - 1))))
        color = kDoubtful;
    // Set second, so an item that is both doubtful and over-measured shows the over-measured
    // colour.
    if (m_tender.Properties().ShowOverRange() && isOverMeasured(*view.Records(index)))
        color = kOverMeasured;
}

bool TBillsGatherFrame::isOverMeasured(const TndDataRecord& item) const
{
    // The options are read at each call, so a changed limit or type takes effect at the next
    // repaint.
    const TConfigValues& options = GetSupportManager().ConfigInfo().Values();
    return IsOverMeasured(fieldFloat(item, "EndDealQuantity"), fieldFloat(item, "Quantity"),
        fieldFloat(item, "DealQuantity"), options.OverRangeType, options.OverRangePercent,
        m_tender.Properties().DecimalManager().GetRoundingDigits());
}

// The limit is a percentage of a base quantity, and the rounded excess has to be greater than the
// tolerance for the quantity digits. At 90 percent of a base of 200 the limit is 180, so 185
// measured gives an excess of 5. Type 0 takes the ledger quantity as base, type 1 the contract
// quantity, and type 2 is met when either one is exceeded; other types mark nothing.
bool TBillsGatherFrame::IsOverMeasured(double endDealQuantity, double quantity, double dealQuantity, int overRangeType,
    double overRangePercent, const RoundingDigits& digits)
{
    const double tolerance = DigitsTolerance(digits.quantity);
    const auto over = [&](double base) {
        const double limit = RoundQuantity(digits, overRangePercent * base / 100);
        return RoundQuantity(digits, endDealQuantity - limit) > tolerance;
    };
    switch (overRangeType) {
    case 0:
        return over(quantity);
    case 1:
        return over(dealQuantity);
    case 2:
        return over(quantity) || over(dealQuantity);
    default:
        return false;
    }
}

// ---- locate commands ---------------------------------------------------------------

int TBillsGatherFrame::currentRelaBillsID() const
{
    // Returns -1 when there is no current row, no such field or a null value; callers therefore
    // test for 0 or more, and an ID of 0 counts as valid.
    const TndDataRecord* row = m_data.ndvDetailGclBills().Current();
    const TndValue* id = row ? row->ValueByName(QStringLiteral("RelaBillsID")) : nullptr;
    return id && !id->IsNull() ? id->AsInteger() : -1;
}

void TBillsGatherFrame::UpdateActions()
{
    const bool hasRow = currentRelaBillsID() >= 0;
    // Each command needs both a usable row and its callback, so a command whose callback was not
    // assigned stays greyed.
    m_actnLocateMeasureBills->setEnabled(hasRow && OnLocateMeasureBills);
    m_actnLocateCompileBills->setEnabled(hasRow && OnLocateCompileBills);
}
