/*
 * Offers four kinds of search over the tender's bills and lists what they find. The checked radio
 * button selects the search, which TSearchData carries out on its own data set, and the grid shows
 * that set through the adapter. A double click on a result passes SearchTarget back to the same
 * data object, which goes to the bill in the chosen view.
 */
#include "ui/panes/TSearchFrame.h"

#include "controls/adapters/TKxGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "measure/search/TSearchData.h"
#include "ui/common/WaitCursor.h"
#include "ui/panes/PaneSupport.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The order of the captions must match the order of Mode, because a button's index is cast to the
// enum and back.
TSearchFrame::TSearchFrame(TSearchData& data, QWidget* parent)
    : QWidget(parent)
    , m_data(data)
    , m_keyword(new QLineEdit(this))
    , m_search(new QPushButton(QStringLiteral("搜索"), this))
    , m_grid(new TKXGrid(this))
    , m_adapter(new TKxGridDBA(this))
{
    setObjectName(QStringLiteral("TSearchFrame"));
    auto* group = new QGroupBox(QStringLiteral("查找模式"), this);
    auto* modes = new QHBoxLayout(group);
    const char* const captions[] = { "文本查询", "超计", "漏计", "附件" };
    for (int i = 0; i < 4; ++i) {
        m_modes[i] = new QRadioButton(QString::fromUtf8(captions[i]), group);
        modes->addWidget(m_modes[i]);
        // clicked fires for the user's clicks but not for setChecked, so SetMode and the
        // constructor call updateKeyword themselves.
        connect(m_modes[i], &QRadioButton::clicked, this, [this] { updateKeyword(); });
    }
    modes->addStretch(1);
    m_modes[0]->setChecked(true);
    m_keyword->setToolTip(QStringLiteral("超计模式下，不可以使用关键字搜索"));
    auto* keywordRow = new QHBoxLayout;
    keywordRow->addWidget(m_keyword, 1);
    keywordRow->addWidget(m_search);
    connect(m_search, &QPushButton::clicked, this, [this] { runGuarded([this] { btnSearchClick(); }); });
    // Enter goes through the button, so it runs the same guarded search as a click.
    connect(m_keyword, &QLineEdit::returnPressed, m_search, &QPushButton::click);

    m_grid->setObjectName(QStringLiteral("zgSearchResult"));
    SetupPaneGrid(*m_grid, 1);
    // Starts from empty options, so no adapter option is switched on for the result list.
    m_adapter->SetOptions({});
    m_adapter->SetExtendRowCount(3);
    m_adapter->SetGrid(m_grid);
    AddPaneColumns(m_adapter->Columns(),
        {
            { "Code", "项目节编号" },
            { "B_Code", "清单编号", 65 },
            { "Name", "名称", 120 },
            { "Units", "单位", 40, Qt::AlignHCenter },
            { "Price", "单价", 60, Qt::AlignRight },
            { "Quantity", "合同数量", 60, Qt::AlignRight },
            { "CurQcQuantity", "变更数量", 60, Qt::AlignRight },
            { "AddGatherQuantity", "累计数量", 60, Qt::AlignRight },
            { "CompleteRate", "合同完成(%)", 60, Qt::AlignRight },
        });
    PaneColumnOf(m_adapter->Columns(), "AddGatherQuantity").SetVisible(false);
    m_adapter->SetDataSet(&m_data.cdsSearch());
    m_grid->SetRowHeights(0, 35);
    OnGridDoubleClick(*m_grid, [this] { zgSearchResultDblClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(MakePaneTitle(QStringLiteral(" 查找定位"), this));
    layout->addWidget(group);
    layout->addLayout(keywordRow);
    layout->addWidget(m_grid, 1);
    updateKeyword();
}

TSearchFrame::~TSearchFrame() = default;

TSearchFrame::Mode TSearchFrame::CheckedMode() const
{
    for (int i = 0; i < 4; ++i)
        if (m_modes[i]->isChecked())
            return static_cast<Mode>(i);
    // Reached only if no button is checked; the constructor checks the first one.
    return Mode::Text;
}

void TSearchFrame::SetMode(Mode mode)
{
    m_modes[static_cast<int>(mode)]->setChecked(true);
    updateKeyword();
}

void TSearchFrame::updateKeyword()
{
    // Only the text search reads the keyword. The typed text stays in the disabled box for a
    // return to that mode.
    m_keyword->setEnabled(CheckedMode() == Mode::Text);
}

void TSearchFrame::btnSearchClick()
{
    // Lives until the function ends, so the wait cursor covers whichever search runs.
    const WaitCursor wait;
    switch (CheckedMode()) {
    case Mode::Text:
        m_data.SearchText(m_keyword->text());
        break;
    case Mode::OverMeasured:
        m_data.SearchOverMeasured();
        break;
    case Mode::Unfinished:
        m_data.SearchUnfinished();
        break;
    case Mode::Attachment:
        m_data.SearchWithAttachment();
        break;
    }
}

void TSearchFrame::zgSearchResultDblClick()
{
    // With one heading row, a double click there gives -1, and one on the empty rows gives at
    // least the record count; both are ignored.
    const int row = m_grid->GetCurRow() - m_grid->FixedRowCount();
    if (row < 0 || row >= m_adapter->RecordCount())
        return;
    const WaitCursor wait;
    // No row is passed, so the data object itself has to know the current result.
    m_data.LocateResult(SearchTarget);
}
