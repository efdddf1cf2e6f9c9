/*
 * Shows the materials in an editable grid beside a read-only summary grid, each fed by its own
 * adapter from a view of the material data. The constructor sets up the grids, then the columns,
 * the views and the pop-up menu, and lastly applies the period's lock, which needs the columns to
 * exist. Afterwards RefreshPhaseState switches columns and adapter options when the lock changes.
 * The menu's commands work on the material grid, apart from the price calculation, which is left
 * to the material module.
 */
#include "ui/pages/materials/TProjectGLFrame.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TProjectGLData.h"
#include "platform/UserInteraction.h"
#include "project/tender/TProjectData.h"
#include "ui/common/WaitCursor.h"
#include "ui/pages/materials/MaterialGridColumns.h"
#include "ui/panes/PaneSupport.h"

#include <QAction>
#include <QHBoxLayout>

namespace
{

// The base data and prices of a material, which only the open draft
// period edits.
const char* const kDraftColumns[]
    = { "Code", "Name", "Units", "Specs", "BasePrice", "InfoPrice", "InfoDate", "RiskRange" };

// Used while the draft is locked: editing stays on because UsedQuantity is neither read-only nor
// among the draft columns, but the options for adding and deleting rows are gone.
const TndGridDBAOptions kEditOnly = TndGridDBAOption::aoAllowEdit;
const TndGridDBAOptions kEditAll = TndGridDBAOption::aoAllowEdit | TndGridDBAOption::aoAllowInsert
    | TndGridDBAOption::aoAutoInsert | TndGridDBAOption::aoAllowDelete;

} // namespace

TProjectGLFrame::TProjectGLFrame(TProjectData& tender, TMaterialModule& materials, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_materials(materials)
    , m_zgProjectGL(new TKXGrid(this))
    , m_zgGather(new TKXGrid(this))
    , m_gatherAdapter(new TndGridDBA(this))
{
    // A delete of materials asks first, naming them; where one cannot go
    // (bills use it), the reason is said once and nothing goes.
    auto* glAdapter = new TPaneGridAdapter<TndGridDBA>(this);
    // The lambda reads m_glAdapter, which is only assigned further down; that works because the
    // question is asked on a delete, not here.
    glAdapter->DeleteQuestion = [this] {
        TProjectGLData& data = m_materials.ProjectGL();
        return AskDeleteViewRows(*m_zgProjectGL, *m_glAdapter, QStringLiteral("调差工料"), TProjectGLData::Label,
            [&data](const TndDataRecord& material) { return data.DeleteRefusal(material); });
    };
    TellPeriodRefusesDeletes(*glAdapter, m_tender, QStringLiteral("删除调差工料"), true);
    m_glAdapter = glAdapter;
    setObjectName(QStringLiteral("TProjectGLFrame"));
    m_zgProjectGL->setObjectName(QStringLiteral("zgProjectGL"));
    m_zgGather->setObjectName(QStringLiteral("zgGather"));
    SetupPaneGrid(*m_zgProjectGL, 2);
    SetupPaneGrid(*m_zgGather, 1);
    m_glAdapter->SetExtendRowCount(3);
    m_glAdapter->SetGrid(m_zgProjectGL);
    m_gatherAdapter->SetOptions({});
    m_gatherAdapter->SetExtendRowCount(0);
    m_gatherAdapter->SetGrid(m_zgGather);
    createColumns();
    m_glAdapter->SetDataView(&materials.ProjectGL().ndvProjectGL());
    m_gatherAdapter->SetDataView(&materials.ProjectGL().ndvGather());
    createPopup();

    // The summary keeps its width at the right; the materials take the rest.
    m_zgGather->setFixedWidth(25 + 80 + 85 + 85 + 6);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_zgProjectGL, 1);
    layout->addWidget(m_zgGather);
    // Must come after createColumns, as PaneColumnOf raises an error for a field without a column.
    // It also gives the material adapter its options.
    RefreshPhaseState();
}

TProjectGLFrame::~TProjectGLFrame() = default;

void TProjectGLFrame::createColumns()
{
    // The bar separates the two header rows: the group caption and its span stand before it, the
    // column's own after it. With "3|1" the group over InfoPrice also covers InfoDate and
    // DeltaPrice, which carry "0|1", so adding or moving a column inside a group means changing
    // these numbers.
    AddMaterialGridColumns(m_glAdapter->Columns(),
        {
            { "Code", "编号", "1", 2, 60, kCentre, false },
            { "Name", "名称", "1", 2, 150, kLeft, false },
            { "Units", "单位", "1", 2, 45, kCentre, false },
            { "Specs", "规格", "1", 2, 60, kLeft, false },
            { "PM_Quantity", "本期应耗数量", "1", 2, 85, kRight, true },
            { "BasePrice", "基准价", "1", 2, 60, kRight, false },
            { "InfoPrice", "本期信息价|价格", "3|1", 1, 60, kRight, false },
            { "InfoDate", "|时间", "0|1", 1, 0, kLeft, false },
            { "DeltaPrice", "|价差", "0|1", 1, 60, kRight, true },
            { "RiskRange", "本期材料调差|风险幅度", "3|1", 1, 60, kRight, false },
            { "ValidDeltaPrice", "|有效价差", "0|1", 1, 60, kRight, true },
            { "PM_TotalPrice", "|调差金额", "0|1", 1, 60, kRight, true },
            // Two header rows hold one group caption each: the analysis
            // stands over the used quantity, the gain or loss over its four
            // figures.
            { "UsedQuantity", "本期实耗分析|本期实耗数量", "1|1", 1, 85, kRight, false },
            { "PAL_UsedQuantity", "本期消耗盈亏|数量差", "4|1", 1, 60, kRight, true },
            { "PAL_UsedTotalPrice", "|数量差金额", "0|1", 1, 70, kRight, true },
            { "PAL_DeltaPrice", "|实耗价差金额", "0|1", 1, 85, kRight, true },
            { "PAL_Total", "|节余金额", "0|1", 1, 60, kRight, true },
        });
    // These widths and the number column make 25 + 80 + 85 + 85 = 275; the constructor fixes the
    // grid at 281, 6 more. A change of width here needs the same change there.
    AddMaterialGridColumns(m_gatherAdapter->Columns(),
        {
            { "Name", "费用名称", "1", 1, 80, kLeft, true },
            { "CurTotalPrice", "本期金额(元)", "1", 1, 85, kRight, true },
            { "AddTotalPrice", "累计金额(元)", "1", 1, 85, kRight, true },
        });
}

void TProjectGLFrame::createPopup()
{
    m_actnCalculatePriceMargin = new QAction(QStringLiteral("价差计算"), this);
    m_actnCalculatePriceMargin->setObjectName(QStringLiteral("actnCalculatePriceMargin"));
    connect(m_actnCalculatePriceMargin, &QAction::triggered, this,
        [this] { runGuarded([this] { actnCalculatePriceMarginExecute(); }); });
    auto* copy = new QAction(QStringLiteral("复制"), this);
    connect(copy, &QAction::triggered, this, [this] { runGuarded([this] { m_zgProjectGL->CopySelection(); }); });
    auto* paste = new QAction(QStringLiteral("粘贴"), this);
    connect(paste, &QAction::triggered, this, [this] { runGuarded([this] { m_zgProjectGL->PasteAtSelection(); }); });
    m_actnDelete = new QAction(QStringLiteral("删除"), this);
    connect(m_actnDelete, &QAction::triggered, this,
        [this] { runGuarded([this] { DeleteSelectedRows(m_glAdapter, *m_zgProjectGL); }); });

    m_popup = new TPanePopup(*m_zgProjectGL, this);
    m_popup->setObjectName(QStringLiteral("pmProjectGL"));
    m_popup->addAction(m_actnCalculatePriceMargin);
    m_popup->addSeparator();
    m_popup->addAction(copy);
    m_popup->addAction(paste);
    m_popup->addSeparator();
    m_popup->addAction(m_actnDelete);
    // Runs each time before the menu shows, so the delete command follows the adapter's state at
    // that moment.
    m_popup->OnPopup = [this] { UpdateActions(); };
}

void TProjectGLFrame::UpdateActions()
{
    m_actnDelete->setEnabled(m_glAdapter->CanDelete());
}

void TProjectGLFrame::RefreshPhaseState()
{
    // The lock acts twice: the draft columns become read-only one by one, and the options drop
    // adding and deleting. Both are set in either state, so unlocking restores them.
    const bool locked = m_tender.IsDraftPhaseLocked();
    TndGridColumnList& columns = m_glAdapter->Columns();
    for (const char* field : kDraftColumns)
        PaneColumnOf(columns, field).SetReadOnly(locked);
    m_glAdapter->SetOptions(locked ? kEditOnly : kEditAll);
    m_zgProjectGL->InvalidateGrid();
}

void TProjectGLFrame::actnCalculatePriceMarginExecute()
{
    // This asks the module about the period, not the tender about its draft lock; the menu leaves
    // the command enabled, so the refusal is told here.
    if (m_materials.IsPhaseReadOnly()) {
        ShowInfo(QStringLiteral("历史数据不可重新计算。"));
        return;
    }
    WaitCursor wait;
    m_materials.CalculatePriceMargin();
}
