/*
 * Lists the report templates in three grids, local, online and custom, and lets the user download,
 * update or claim them. The catalogue in m_reports holds the data; the grids are text copies that
 * have to be refilled after a change. A press on a cell finds its report through the hidden ID
 * column and then acts on the state or history column. pcReportChange afterwards decides which
 * parts of the local page are visible.
 */
#include "ui/reports/TReportManagerForm.h"

#include "reports/catalogue/TReports.h"
#include "ui/common/WaitCursor.h"
#include "ui/reports/TReportHistoryForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// Marks the cells that invite a click, and the claim codes.
const QColor kBlue(Qt::blue);

QString notesHint(const QString& notes)
{
    // The text is escaped before the line breaks are put in; the other way round the break tags
    // would be escaped too and show as text.
    const QString text = notes.isEmpty() ? QStringLiteral("[暂无更新说明]") : notes;
    // The hint wraps at 250 pixels.
    return QStringLiteral("<p style=\"max-width:250px\">%1</p>").arg(text.toHtmlEscaped().replace('\n', "<br>"));
}
} // namespace

TReportManagerForm::TReportManagerForm(std::function<void()> onClosed, QWidget* parent, TPHPWeb* web)
    : QDialog(parent)
    , m_onClosed(std::move(onClosed))
{
    setWindowTitle(QStringLiteral("报表模板"));
    setFixedSize(841, 549);
    {
        WaitCursor wait;
        // Built before the pages, because filling the grids and the categories reads from it.
        m_reports = std::make_unique<TReports>(web);
    }
    pcReport = new QTabWidget;
    pcReport->addTab(makeLocalPage(), QStringLiteral("  本地报表  "));
    pcReport->addTab(makeOnlinePage(), QStringLiteral("  线上报表库  "));
    pcReport->addTab(makeCustomPage(), QStringLiteral("  定制报表  "));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcReport);
    fillGrids();
    fillCodes();
    cbCategory->addItems(m_reports->GetCategories());
    cbCategory->setCurrentIndex(0);
    // Connected after the tabs are added, so building them does not trigger it. The first tab is
    // current already and setCurrentIndex(0) sends no signal, hence the direct call at the end.
    connect(pcReport, &QTabWidget::currentChanged, this, [this] { pcReportChange(); });
    pcReport->setCurrentIndex(0);
    pcReportChange();
}

// The catalogue is released before the callback runs, so onClosed must not rely on it. An empty
// callback is skipped.
TReportManagerForm::~TReportManagerForm()
{
    m_reports.reset();
    if (m_onClosed)
        m_onClosed();
}

QTableWidget* TReportManagerForm::makeGrid()
{
    auto* grid = new QTableWidget(0, ColumnCount);
    grid->setHorizontalHeaderLabels({ QStringLiteral("类别"), QStringLiteral("报表名称"), QStringLiteral("本地版本"),
        QStringLiteral("最新更新"), QStringLiteral("状态"), QStringLiteral("历史版本"), QStringLiteral("ID") });
    const int widths[] = { 120, 290, 93, 93, 80, 65 };
    // widths has six entries, one for each column before the hidden ID, so a new column needs a
    // width here, a heading above and a text in fillGrid.
    for (int column = 0; column < colID; ++column)
        grid->setColumnWidth(column, widths[column]);
    grid->setColumnHidden(colID, true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    // The three grids share one handler, so the lambda passes on which grid was pressed.
    connect(grid, &QTableWidget::cellPressed, this,
        [this, grid](int row, int column) { GridCellClicked(grid, row, column); });
    return grid;
}

QWidget* TReportManagerForm::makeLocalPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    zgLoacl = makeGrid();
    // This label and the grid take turns: pcReportChange shows one or the other, depending on
    // whether there are local reports.
    pnlEmpty = new QLabel(QStringLiteral("本地还没有报表，请使用“线上报表库”下载报表"));
    pnlEmpty->setAlignment(Qt::AlignCenter);
    layout->addWidget(pnlEmpty);
    layout->addWidget(zgLoacl, 1);
    pnlFilter = new QWidget;
    auto* filter = new QHBoxLayout(pnlFilter);
    filter->addWidget(new QLabel(QStringLiteral("您有报表需要更新")));
    chkFilter = new QCheckBox(QStringLiteral("只显示需要更新的报表"));
    filter->addWidget(chkFilter);
    filter->addStretch();
    layout->addWidget(pnlFilter);
    // The filter sits in the catalogue, not in the grid, so the local rows have to be fetched
    // again after it changes.
    connect(chkFilter, &QCheckBox::toggled, this, [this](bool on) {
        m_reports->ShowUpdatesOnly(on);
        fillGrid(zgLoacl, m_reports->Local());
    });
    return page;
}

QWidget* TReportManagerForm::makeOnlinePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    cbCategory = new QComboBox;
    cbCategory->setFixedWidth(180);
    layout->addWidget(cbCategory);
    zgOnline = makeGrid();
    layout->addWidget(zgOnline, 1);
    // activated comes only from the user, so filling the box in the constructor does not filter.
    // Entry 0 stands for no filter.
    connect(cbCategory, &QComboBox::activated, this, [this](int index) {
        if (index <= 0)
            m_reports->ClearCategoryFilter();
        else
            m_reports->FilterCategory(cbCategory->itemText(index));
        fillGrid(zgOnline, m_reports->Online());
    });
    return page;
}

QWidget* TReportManagerForm::makeCustomPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    pnlInputCode = new QWidget;
    auto* claim = new QVBoxLayout(pnlInputCode);
    claim->addWidget(new QLabel(QStringLiteral("输入“报表领取码”获取定制报表")));
    auto* input = new QHBoxLayout;
    edtCode = new QLineEdit;
    edtCode->setFixedWidth(220);
    btnGet = new QPushButton(QStringLiteral("领取"));
    input->addWidget(edtCode);
    input->addWidget(btnGet);
    input->addStretch();
    claim->addLayout(input);
    claim->addWidget(new QLabel(QStringLiteral("更多关于“定制报表”和“报表领取码”的详情可以联系相关岱澜销售工程师。")));
    claim->addWidget(new QLabel(QStringLiteral("最近领取")));
    zgCode = new QTableWidget(0, 2);
    zgCode->setHorizontalHeaderLabels({ QStringLiteral("项目"), QStringLiteral("领取码") });
    zgCode->setColumnWidth(0, 220);
    zgCode->setColumnWidth(1, 150);
    zgCode->setEditTriggers(QAbstractItemView::NoEditTriggers);
    zgCode->verticalHeader()->hide();
    claim->addWidget(zgCode, 1);
    layout->addWidget(pnlInputCode, 1);
    zgCustom = makeGrid();
    // Stays hidden until btnGetClick has claimed a report; until then the page shows the code
    // entry.
    zgCustom->hide();
    layout->addWidget(zgCustom, 1);
    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetClick(); });
    return page;
}

// Rebuilds the grid from the list. setItem hands the new item to the table, which deletes the one
// it replaces, so item pointers from before a refill are no longer valid.
void TReportManagerForm::fillGrid(QTableWidget* grid, const TCatalogueList& list)
{
    const QList<TCatalogueRow> rows = list.Rows();
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TCatalogueRow& row = rows[r];
        // In the order of the columns, as the index below is the column number.
        const QString texts[]
            = { row.Category, row.Name, row.LocalVer, row.NewestVer, row.State, row.History, QString::number(row.ID) };
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            if (column >= colLocalVer)
                item->setTextAlignment(Qt::AlignCenter);
            // The history cell is blue in all rows, the state cell only when it offers an update
            // or a download.
            const bool blue = column == colHistory
                || (column == colState && (row.State == QStringLiteral("更新") || row.State == QStringLiteral("下载")));
            if (blue)
                item->setForeground(kBlue);
            if (column == colNewestVer) {
                // A report that is not found gets the same hint as one without notes.
                const TReport* entry = m_reports->FindReport(row.ID);
                item->setToolTip(notesHint(entry ? entry->UpdateNotes : QString()));
            }
            grid->setItem(r, column, item);
        }
    }
}

void TReportManagerForm::fillGrids()
{
    fillGrid(zgLoacl, m_reports->Local());
    fillGrid(zgOnline, m_reports->Online());
    fillGrid(zgCustom, m_reports->Custom());
}

void TReportManagerForm::fillCodes()
{
    const auto& codes = m_reports->Codes();
    zgCode->setRowCount(int(codes.size()));
    for (int r = 0; r < codes.size(); ++r) {
        zgCode->setItem(r, 0, new QTableWidgetItem(codes[r].first));
        auto* code = new QTableWidgetItem(codes[r].second);
        code->setForeground(kBlue);
        code->setTextAlignment(Qt::AlignCenter);
        zgCode->setItem(r, 1, code);
    }
}

// Looks up the report by the ID in the pressed row; a row without an ID item or a known report is
// ignored.
void TReportManagerForm::GridCellClicked(QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* idItem = grid->item(row, colID);
    TReport* entry = idItem ? m_reports->FindReport(idItem->text().toInt()) : nullptr;
    if (!entry)
        return;
    if (column == colState) {
        // Nothing to fetch when both versions agree apart from case, as with "V2" and "v2".
        if (entry->LocalVer.compare(entry->NewestVer, Qt::CaseInsensitive) == 0)
            return;
        {
            WaitCursor wait;
            entry->Download(entry->NewestVer);
        }
        // Refilled whether or not the download worked, so the grids show what the catalogue now
        // holds. This deletes the item behind idItem, which must not be used from here on.
        fillGrids();
        pcReportChange();
    } else if (column == colHistory) {
        {
            WaitCursor wait;
            // The history has to be loaded before the dialog is made, because its constructor
            // turns the versions into tabs.
            entry->LoadHistory();
        }
        TReportHistoryForm history(*entry, this);
        history.exec();
        // The user may have downloaded another version in the dialog, which changes the local
        // version shown.
        fillGrids();
        pcReportChange();
    }
}

void TReportManagerForm::btnGetClick()
{
    const QString code = edtCode->text().trimmed();
    if (code.isEmpty())
        return;
    bool claimed = false;
    {
        WaitCursor wait;
        claimed = m_reports->ClaimCustom(code);
    }
    // A failed claim leaves the entry panel and the typed code in place for another try.
    if (!claimed)
        return;
    fillGrid(zgCustom, m_reports->Custom());
    pnlInputCode->hide();
    zgCustom->show();
}

// Only the local page has parts that depend on the catalogue's state, so the other tabs need
// nothing.
void TReportManagerForm::pcReportChange()
{
    if (pcReport->currentIndex() != 0)
        return;
    pnlEmpty->setVisible(!m_reports->HasLocal());
    zgLoacl->setVisible(m_reports->HasLocal());
    // The strip stays while the filter is on, even with no updates left; otherwise the box to
    // switch the filter off would vanish with it.
    pnlFilter->setVisible(m_reports->HasUpdates() || chkFilter->isChecked());
}
