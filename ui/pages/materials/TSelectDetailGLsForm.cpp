/*
 * Lets the user tick materials in a grid and hands the ticked ones to the caller. The ticks live
 * in m_picked, not in the view: PickAdapter answers the check box cells from IsPicked and writes
 * them through SetPicked, while the other cells are read from the view. PickDetailGLs runs the
 * dialog and copies the picks once it is accepted. Only pointers are passed around; the dialog
 * neither creates nor deletes records.
 */
#include "ui/pages/materials/TSelectDetailGLsForm.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/materials/TProjectGLData.h"
#include "platform/UserInteraction.h"
#include "project/records/TProjectGLRecord.h"
#include "ui/common/WindowHelpers.h"
#include "ui/pages/materials/MaterialGridColumns.h"
#include "ui/panes/PaneSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace
{

// The field name of the unbound check box column; no view has it.
const QString kSelectField = QStringLiteral("Select");
// The cell texts by which the check box column exchanges its state with the grid.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

} // namespace

// The material grid's adapter: the check box column shows and sets whether
// the row's material is picked; every other column is read-only.
class TSelectDetailGLsForm::PickAdapter : public TndGridDBA
{
public:
    PickAdapter(TSelectDetailGLsForm& form)
        : TndGridDBA(&form)
        , m_form(form)
    {
    }

    void GridGetCellText(const QPoint& coord, QString& value, bool displayText) override
    {
        if (TProjectGLRecord* material = selectRow(coord)) {
            value = m_form.IsPicked(material) ? kTrue : kFalse;
            return;
        }
        TndGridDBA::GridGetCellText(coord, value, displayText);
    }

    // Any text other than "True", in whatever case, unticks the material. Edits outside the check
    // box column are dropped without reaching the base class, so the view is not written from
    // here.
    void GridSetCellText(const QPoint& coord, QString& value) override
    {
        if (TProjectGLRecord* material = selectRow(coord))
            m_form.SetPicked(material, value.compare(kTrue, Qt::CaseInsensitive) == 0);
    }

    void GridCellCanEdit(const QPoint& coord, bool& allow) override { allow = selectRow(coord) != nullptr; }

private:
    // The material of a data cell of the check box column; nullptr
    // elsewhere.
    TProjectGLRecord* selectRow(const QPoint& coord) const
    {
        // The order of the tests matters: Grid() is checked before anything uses it, and
        // ColumnAtGridCol fills column before its field name is read.
        TndGridColumn* column = nullptr;
        if (!Grid() || !GetActive() || !ColumnAtGridCol(coord.x(), column) || column->FieldName() != kSelectField)
            return nullptr;
        // Grid rows count the header: with one fixed row, y = 3 is record 2, and y = 0 gives -1,
        // which the range test turns away.
        const int row = coord.y() - Grid()->FixedRowCount();
        if (row < 0 || row >= DataView()->RecordCount())
            return nullptr;
        return static_cast<TProjectGLRecord*>(DataView()->Records(row));
    }

    TSelectDetailGLsForm& m_form;
};

TSelectDetailGLsForm::TSelectDetailGLsForm(TProjectGLData& materials, QWidget* parent)
    : QDialog(parent)
    , m_materials(materials)
{
    // Must come first, as the adapter is attached to the grid made here.
    buildLayout();
    m_adapter = new PickAdapter(*this);
    m_adapter->SetOptions(TndGridDBAOption::aoAllowEdit);
    m_adapter->SetExtendRowCount(0);
    m_adapter->SetGrid(m_grid);
    AddMaterialGridColumns(m_adapter->Columns(),
        {
            { "Select", "选择", "1", 1, 35, kCentre, false },
            { "Code", "编号", "1", 1, 50, kCentre, true },
            { "Name", "名称", "1", 1, 150, kLeft, true },
            { "Units", "单位", "1", 1, 45, kCentre, true },
            { "Specs", "规格", "1", 1, 120, kLeft, true },
        });
    PaneColumnOf(m_adapter->Columns(), "Select").SetEditType(TndGridEditType::sgeCheckBox);
    m_adapter->SetDataView(&materials.ndvProjectGL());
}

TSelectDetailGLsForm::~TSelectDetailGLsForm()
{
    // The view outlives the dialog: the grid lets go of it first.
    m_adapter->SetDataView(nullptr);
}

TndGridDBA& TSelectDetailGLsForm::Adapter() const
{
    return *m_adapter;
}

void TSelectDetailGLsForm::buildLayout()
{
    setWindowTitle(QStringLiteral("选择调差工料"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(472, 495);
    auto* label = new QLabel(QStringLiteral("工料编号/名称： "), this);
    label->setGeometry(8, 11, 100, 20);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setGeometry(108, 10, 300, 22);
    m_searchButton = new QToolButton(this);
    m_searchButton->setObjectName(QStringLiteral("imgSearch"));
    m_searchButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_searchButton->setAutoRaise(true);
    m_searchButton->setToolTip(QStringLiteral("查找"));
    m_searchButton->setGeometry(412, 9, 24, 24);
    m_grid = new TKXGrid(this);
    m_grid->setObjectName(QStringLiteral("zgProjectGL"));
    SetupPaneGrid(*m_grid, 1);
    m_grid->setGeometry(8, 40, 456, 406);
    m_ok = new QPushButton(QStringLiteral("确    定"), this);
    m_ok->setGeometry(290, 458, 80, 26);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in the search
    // field could press one. With this off for both buttons, Enter there does not close the
    // dialog.
    m_ok->setDefault(false);
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("取    消"), this);
    m_cancel->setGeometry(382, 458, 80, 26);
    m_cancel->setAutoDefault(false);

    connect(m_searchButton, &QToolButton::clicked, this, [this] { runGuarded([this] { SearchClick(); }); });
    connect(m_ok, &QPushButton::clicked, this, [this] { runGuarded([this] { btnOkClick(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TSelectDetailGLsForm::IsPicked(const TProjectGLRecord* material) const
{
    return std::find(m_picked.begin(), m_picked.end(), material) != m_picked.end();
}

// Ticking a ticked material or unticking an unticked one changes nothing, so no material stands in
// the list twice. One that is unticked and ticked again moves to the end.
void TSelectDetailGLsForm::SetPicked(TProjectGLRecord* material, bool picked)
{
    const auto found = std::find(m_picked.begin(), m_picked.end(), material);
    if (picked && found == m_picked.end())
        m_picked.push_back(material);
    else if (!picked && found != m_picked.end())
        m_picked.erase(found);
    m_grid->InvalidateGrid();
}

void TSelectDetailGLsForm::SearchClick()
{
    const QString text = m_search->text();
    TndDataView& view = m_materials.ndvProjectGL();
    const int count = view.RecordCount();
    const int current = view.CurrentIndex();
    const auto matches = [&](int index) {
        const auto* material = static_cast<const TProjectGLRecord*>(view.Records(index));
        return material->Code()->AsString().contains(text) || material->Name()->AsString().contains(text);
    };
    // From the row after the current one to the last, then from the first
    // to the current one.
    for (int step = 1; !text.isEmpty() && step <= count; ++step) {
        // With 5 rows and row 3 current the steps visit 4, 0, 1, 2, 3; with the current index at
        // -1 they start at 0. An empty view never gets here, so there is no division by zero.
        const int index = (std::max(current, -1) + step) % count;
        if (matches(index)) {
            view.SetCurrentIndex(index);
            // The view counts records and the grid counts rows with the header, so record 4 is
            // grid row 5.
            m_grid->SetCurRow(index + m_grid->FixedRowCount());
            return;
        }
    }
    // Reached for an empty search text as well, since the loop then makes no step.
    ShowInfo(QStringLiteral("找不到编号、名称含有“%1”的工料。").arg(text));
}

bool TSelectDetailGLsForm::btnOkClick()
{
    if (m_picked.empty()) {
        ShowInfo(QStringLiteral("没有选择任何工料。"));
        return false;
    }
    accept();
    return true;
}

bool PickDetailGLs(TProjectGLData& materials, std::vector<TProjectGLRecord*>& list)
{
    TSelectDetailGLsForm form(materials, GetDialogOwner());
    if (form.exec() != QDialog::Accepted)
        return false;
    // Appended without clearing or comparing, so entries the caller already has stay and may be
    // repeated.
    list.insert(list.end(), form.Picked().begin(), form.Picked().end());
    return true;
}
