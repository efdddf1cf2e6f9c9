/*
 * Binds a period's certificates to an upper grid and draws the current one's fields, plus a
 * computed sum line, in a lower grid that holds no records of its own. SetZJJLData connects data,
 * view and adapter; after that, access to the certificates goes through live() or current(), which
 * turn null once the adapter has lost the view. Moving to another certificate only repaints the
 * lower grid, and edits there go back through storeDetail into the view. Generating runs from the
 * action to the format menu or straight to Refresh, which reads the format stored on the period.
 */
#include "ui/panes/TZJJLFrame.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TCellInfos.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/measurement/TStageData.h"
#include "platform/UserInteraction.h"
#include "project/properties/TPhaseProperties.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "ui/common/WaitCursor.h"
#include "ui/panes/PaneSupport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// A line of the lower grid, its position in kDetail being its grid row. Having a field is also
// what makes a row editable, see CanEditDetail.
struct DetailRow {
    const char* caption; // nullptr: the value alone
    const char* field; // nullptr: the caption alone
};
// Row 0 is computed.
constexpr DetailRow kDetail[TZJJLFrame::kDetailRows] = {
    { nullptr, nullptr },
    { "变更令号：", "BGLCode" },
    { "部位：", "PegName" },
    { "起始桩号：", "BeginPeg" },
    { "终止桩号：", "EndPeg" },
    { "分部分项工程：", "FBFXName" },
    { "计量单元：", "UnitName" },
    { "图号：", "DrawingCode" },
    { "计算式说明：", nullptr },
    { nullptr, "FormulaMemo" },
    { "计算草图几何尺寸：", nullptr },
    { nullptr, "RelaFile" },
};

// Indexed by the period's stored type 0 to 2, in the same order as the menu formats in buildLayout
// and the cases in Refresh. A new format has to be added in all three places.
const char* const kTitles[] = { "中间计量(0号台账)", "中间计量(总量控制)", "中间计量(计量汇总)" };

// The two sets differ in deletion alone. Editing stays on in a locked period because SetReadOnly
// blocks it per column.
const TndGridDBAOptions kOpenOptions = TndGridDBAOption::aoAllowEdit | TndGridDBAOption::aoAllowDelete;
const TndGridDBAOptions kLockedOptions = TndGridDBAOption::aoAllowEdit;

// A certificate as its row shows it: the bill's code and the certificate's
// number.
QString certificateLabel(const TndDataRecord& certificate)
{
    // A missing or blank part is left out before joining, so a certificate with a bill code but no
    // number shows the code without a trailing space.
    QStringList parts;
    for (const char* field : { "BillsCode", "Code" }) {
        const TndValue* value = certificate.ValueByName(QLatin1String(field));
        if (const QString text = value ? value->AsString().trimmed() : QString(); !text.isEmpty())
            parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// The layout comes first because binding the data already touches the adapter, its grid and the
// detail columns that buildLayout sets up.
TZJJLFrame::TZJJLFrame(TProjectData& tender, TZJJLData* data, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_title(MakePaneTitle(QStringLiteral(" 中间计量"), this))
    , m_btnGenerate(new QToolButton(this))
    , m_edtPreText(new QLineEdit(this))
    , m_zgZJJL(new TKXGrid(this))
    , m_zgDetailInfo(new TKXGrid(this))
    , m_adapter(new TPaneGridAdapter<TndGridDBA>(this))
    , m_actnGenerate(new QAction(QStringLiteral("自动生成"), this))
    , m_actnLocateBills(new QAction(QStringLiteral("定位至台账"), this))
    , m_actnDelete(new QAction(QStringLiteral("删除"), this))
    , m_formatMenu(new QMenu(this))
    , m_popup(new TPanePopup(*m_zgZJJL, this))
{
    setObjectName(QStringLiteral("TZJJLFrame"));
    buildLayout();
    SetZJJLData(data);
    // QLineEdit::setText does not emit editingFinished, so loading the stored prefix does not
    // write it back through edtPreTextExit.
    if (m_tender.PhaseData().IsConnected())
        m_edtPreText->setText(m_tender.PhaseData().Properties().GetZJJLPreText());
    setTitle();
}

TZJJLFrame::~TZJJLFrame()
{
    // The callback captures this pane, so it must be gone before the pane is. The adapter is a
    // child object and still exists here, which live() relies on.
    if (TZJJLData* data = live())
        data->OnCurrentChanged = nullptr;
}

TndGridDBA& TZJJLFrame::Adapter() const
{
    return *m_adapter;
}

// Compares pointers and never dereferences m_data, so it may be called when the period object is
// already gone. A null m_data gives null as well.
TZJJLData* TZJJLFrame::live() const
{
    // The period object owning the certificates is replaced on a period
    // switch: its view tells the adapter as it goes, and until the work area
    // binds the new period the pane shows nothing.
    return m_data && m_adapter->DataView() == m_view ? m_data : nullptr;
}

void TZJJLFrame::buildLayout()
{
    // The button takes its text and enabled state from the action, so enabling the action is
    // enough.
    m_btnGenerate->setDefaultAction(m_actnGenerate);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    bar->addWidget(m_btnGenerate);
    bar->addWidget(new QLabel(QStringLiteral("表号前缀： "), this));
    bar->addWidget(m_edtPreText, 1);

    m_zgZJJL->setObjectName(QStringLiteral("zgZJJL"));
    SetupPaneGrid(*m_zgZJJL, 1);
    m_adapter->SetExtendRowCount(0);
    m_adapter->SetOptions(kOpenOptions);
    // A delete of certificates (with their history) asks first, naming
    // them; in a locked period it says why and asks nothing.
    m_adapter->DeleteQuestion
        = [this] { return AskDeleteViewRows(*m_zgZJJL, *m_adapter, QStringLiteral("中间计量表"), certificateLabel); };
    m_adapter->CannotDelete = [this] {
        if (m_locked)
            ShowInfo(TStageData::ReadOnlyMessage());
    };
    m_adapter->SetGrid(m_zgZJJL);
    AddPaneColumns(m_adapter->Columns(),
        {
            { "BillsCode", "编号", 80, Qt::AlignLeft, true },
            { "Code", "中间计量表号", 100 },
            { "CertificateCode", "交工证书/凭证号", 110 },
        });

    TKXGrid& detail = *m_zgDetailInfo;
    detail.setObjectName(QStringLiteral("zgDetailInfo"));
    // With no fixed rows or columns, a cell's y coordinate is directly the index into kDetail.
    detail.SetFixedColCount(0);
    detail.SetFixedRowCount(0);
    detail.SetColCount(1);
    detail.SetRowCount(kDetailRows);
    detail.SetOptions((detail.Options() | TGridOption::goCellNotMaintainData | TGridOption::goWarpText
                          | TGridOption::goUnequalRowHeight)
        & ~TGridOptions(TGridOption::goRangeSelect));
    detail.SetColTextAlign(0, TCellTextAligns::AlignmentToCode(Qt::AlignLeft | Qt::AlignVCenter));
    // Rows 9 and 11 are the FormulaMemo and RelaFile values, which stand under their own caption
    // rows and get more height for longer text.
    detail.SetRowHeights(9, 57);
    detail.SetRowHeights(11, 57);
    // Text is fetched from DetailText on request, so after a change the pane merely has to
    // invalidate the grid.
    detail.OnGetCellText = [this](TKxGridModel*, const QPoint& coord, QString& value, bool displayText) {
        value = DetailText(coord.y(), displayText);
    };
    detail.OnSetCellText
        = [this](TKxGridModel*, const QPoint& coord, QString& value, bool) { storeDetail(coord.y(), value); };
    detail.OnCellCanEdit
        = [this](TKxGridModel*, const QPoint& coord, bool& allow) { allow = CanEditDetail(coord.y()); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_title);
    layout->addLayout(bar);
    layout->addWidget(new QLabel(QStringLiteral("中间计量表列表"), this));
    layout->addWidget(m_zgZJJL, 3);
    layout->addWidget(new QLabel(QStringLiteral("中间计量表数据"), this));
    layout->addWidget(m_zgDetailInfo, 4);

    // The position in this array is the type that GenerateAs stores, so the order is part of the
    // saved data.
    const char* const formats[] = { "0号台账格式", "总量控制格式", "计量汇总模式" };
    for (int type = 0; type < 3; ++type) {
        m_formats[type] = m_formatMenu->addAction(QString::fromUtf8(formats[type]));
        // The type is captured by value, because the loop variable is gone by the time an action
        // fires.
        connect(m_formats[type], &QAction::triggered, this,
            [this, type] { runGuarded([this, type] { GenerateAs(type); }); });
    }
    m_popup->addAction(m_actnLocateBills);
    m_popup->addSeparator();
    m_popup->addAction(m_actnDelete);
    // Moving through the list does not update the actions, so their state is worked out again when
    // the menu opens.
    m_popup->OnPopup = [this] { UpdateActions(); };
    connect(m_actnGenerate, &QAction::triggered, this, [this] { runGuarded([this] { actnGenerateExecute(); }); });
    connect(m_actnLocateBills, &QAction::triggered, this, [this] {
        runGuarded([this] {
            if (current())
                m_data->LocateBillsOfCurrent();
        });
    });
    connect(m_actnDelete, &QAction::triggered, this,
        [this] { runGuarded([this] { DeleteSelectedRows(m_adapter, *m_zgZJJL); }); });
    connect(m_edtPreText, &QLineEdit::editingFinished, this, [this] { runGuarded([this] { edtPreTextExit(); }); });
    OnGridDoubleClick(*m_zgZJJL, [this] { zgZJJLDblClick(m_zgZJJL->GetCurCol(), m_zgZJJL->GetCurRow()); });
}

// The old callback is removed first, while m_data, m_view and the adapter still agree; live()
// would return null once one of them had changed. Passing null unbinds the pane.
void TZJJLFrame::SetZJJLData(TZJJLData* data)
{
    if (TZJJLData* old = live())
        old->OnCurrentChanged = nullptr;
    m_data = data;
    m_view = m_data ? &m_data->ndvZJJL() : nullptr;
    m_adapter->SetDataView(m_view);
    layoutDetail();
    if (m_data) {
        // The first certificate is selected before the callback is set, so this move does not
        // reach it; the repaint at the end covers it.
        if (m_data->ndvZJJL().RecordCount() > 0)
            m_data->ndvZJJL().SetCurrentIndex(0);
        m_data->OnCurrentChanged = [this](TndDataRecord*) { m_zgDetailInfo->InvalidateGrid(); };
    }
    m_zgDetailInfo->InvalidateGrid();
}

void TZJJLFrame::layoutDetail()
{
    // Leaves 25 pixels free and never goes below 50: a viewport of 300 gives 275, one of 60 gives
    // 50 rather than 35.
    m_zgDetailInfo->SetColWidths(0, qMax(50, m_zgDetailInfo->viewport()->width() - 25));
}

// m_locked set here is what CanEditDetail, UpdateActions and the refused-delete message look at
// later, so the columns, options and flag have to change together.
void TZJJLFrame::SetReadOnly(bool readOnly)
{
    m_locked = readOnly;
    m_edtPreText->setEnabled(!readOnly);
    SetColumnsReadOnly(m_adapter->Columns(), { "Code", "CertificateCode" }, readOnly);
    // Every delete route (the pop-up, the tool bar, Ctrl+Delete) keeps the
    // certificates of a locked period.
    m_adapter->SetOptions(readOnly ? kLockedOptions : kOpenOptions);
    // Holds until the next UpdateActions, which decides by the tender's IsMeasureReadOnly and not
    // by m_locked.
    m_actnGenerate->setEnabled(!readOnly);
    m_zgZJJL->InvalidateGrid();
    m_zgDetailInfo->InvalidateGrid();
}

void TZJJLFrame::UpdateActions()
{
    m_actnGenerate->setEnabled(!m_tender.IsMeasureReadOnly());
    m_actnLocateBills->setEnabled(current() != nullptr);
    m_actnDelete->setEnabled(!m_locked && current() && m_adapter->CanDelete());
}

void TZJJLFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutDetail();
}

void TZJJLFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutDetail();
    UpdateActions();
}

void TZJJLFrame::setTitle()
{
    if (!m_tender.PhaseData().IsConnected()) {
        m_title->setText(QStringLiteral(" 中间计量"));
        return;
    }
    const int type = m_tender.PhaseData().Properties().GetZJJLType();
    // The range test protects kTitles: a stored type such as 3 or -1 falls back to the plain
    // title.
    m_title->setText(type >= 0 && type < 3 ? QString::fromUtf8(kTitles[type]) : QStringLiteral(" 中间计量"));
}

void TZJJLFrame::Refresh()
{
    if (!live())
        return;
    const WaitCursor wait;
    // Taken from the edit before building, so text whose editingFinished has not come yet is used
    // too.
    m_tender.Properties().SetZJJLPreText(m_edtPreText->text());
    // Type 0 and unknown values both end in BuildByXmj.
    switch (m_tender.PhaseData().Properties().GetZJJLType()) {
    case 1:
        m_data->BuildByGcl();
        break;
    case 2:
        m_data->BuildGathered();
        break;
    default:
        m_data->BuildByXmj();
        break;
    }
    setTitle();
    if (m_data->ndvZJJL().RecordCount() > 0)
        m_data->ndvZJJL().SetCurrentIndex(0);
    // Needed for an empty result too, where no record gets selected and the lower grid would keep
    // the old certificate's text on screen.
    m_zgDetailInfo->InvalidateGrid();
}

void TZJJLFrame::actnGenerateExecute()
{
    // With a non-zero status the period's stored format is used again without asking.
    if (m_tender.Properties().GetAuditStatus() != 0) {
        Refresh();
        return;
    }
    // popup() returns at once; the rebuild follows later, when a menu action calls GenerateAs.
    m_formatMenu->popup(m_btnGenerate->mapToGlobal(QPoint(0, m_btnGenerate->height())));
}

void TZJJLFrame::GenerateAs(int zjjlType)
{
    // Must be stored first, since Refresh and setTitle read the type back from the period.
    m_tender.PhaseData().Properties().SetZJJLType(zjjlType);
    Refresh();
}

void TZJJLFrame::edtPreTextExit()
{
    m_tender.Properties().SetZJJLPreText(m_edtPreText->text());
    if (m_tender.PhaseData().IsConnected())
        m_tender.PhaseData().Properties().SetZJJLPreText(m_edtPreText->text());
}

void TZJJLFrame::zgZJJLDblClick(int col, int row)
{
    // Turns a grid row into a record index: with one fixed row, row 3 is record 2 and the header
    // row is -1, which is refused below. The index serves as a bounds test; the locating itself
    // goes by the current record.
    const int index = row - m_zgZJJL->FixedRowCount();
    if (!live() || col != m_adapter->VisibleIndexOfField(QStringLiteral("BillsCode")) + m_adapter->FirstGridCol()
        || index < 0 || index >= m_data->ndvZJJL().RecordCount())
        return;
    m_data->LocateBillsOfCurrent();
}

TndDataRecord* TZJJLFrame::current() const
{
    return live() ? m_view->Current() : nullptr;
}

QString TZJJLFrame::DetailText(int row, bool displayText) const
{
    if (row < 0 || row >= kDetailRows)
        return {};
    const TndDataRecord* certificate = current();
    // Type 0 sums GatherTotalPrice and is labelled as an amount; another or a missing Type sums
    // GatherQuantity and is labelled as a quantity. A sum of 0 leaves the value blank. This row
    // ignores displayText, as it cannot be edited.
    if (row == 0) {
        if (!certificate)
            return QStringLiteral("本期计量%1：%2").arg(QString(), QString());
        const TndValue* type = certificate->ValueByName(QStringLiteral("Type"));
        const bool amount = type && type->AsInteger() == 0;
        // A non-null certificate means live() has just accepted m_data, so it can be used without
        // another test.
        const double sum = m_data->SumStageField(
            certificate, amount ? QStringLiteral("GatherTotalPrice") : QStringLiteral("GatherQuantity"));
        return QStringLiteral("本期计量%1：%2")
            .arg(amount ? QStringLiteral("金额") : QStringLiteral("数量"), sum == 0 ? QString() : FloatToText(sum));
    }
    const DetailRow& spec = kDetail[row];
    const TndValue* value = certificate && spec.field ? certificate->ValueByName(QLatin1String(spec.field)) : nullptr;
    const QString text = value ? value->AsString() : QString();
    // The editor must get the bare value, or the caption would be stored with it. With DrawingCode
    // "A-12", row 7 is drawn as "图号：A-12" but edited as "A-12".
    if (!displayText)
        return text;
    return (spec.caption ? QString::fromUtf8(spec.caption) : QString()) + text;
}

bool TZJJLFrame::CanEditDetail(int row) const
{
    // Leaves rows 1 to 7, 9 and 11; row 0 is computed and rows 8 and 10 are captions without a
    // field.
    return row > 0 && row < kDetailRows && kDetail[row].field && !m_locked && current();
}

void TZJJLFrame::storeDetail(int row, const QString& text)
{
    // Tested again at the moment of storing; it also guarantees that m_data and a current record
    // exist for the lines below.
    if (!CanEditDetail(row))
        return;
    TndDataView& view = m_data->ndvZJJL();
    // The text goes through the view's column, not straight into the record. A field the view has
    // no column for is dropped silently.
    const TndViewColumn* column = view.FindColumn(QLatin1String(kDetail[row].field));
    if (column)
        view.SetCellText(view.CurrentIndex(), column->Index(), text);
}
