/*
 * Runs the partition tool as one window with three pages over a single TtpMainData, which owns the
 * gathered tenders, the trial range and the partition. Prepare has to run first: it picks the
 * tenders and gathers them, and the other commands work on that result. Trial, PartByLength and
 * PartByAmount share one pattern: ask through a dialog, stop without calculating on cancel,
 * compute under a wait cursor, hand the result to its frame and show that page. ShowPartitionTool
 * ties these steps together for a caller.
 */
#include "ui/partition/TtpMainForm.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "gather/partition/TtpMainData.h"
#include "platform/UserInteraction.h"
#include "project/tender/TProgramContext.h"
#include "project/util/RoundUtils.h"
#include "ui/common/BusyGuard.h"
#include "ui/common/WaitCursor.h"
#include "ui/common/WindowHelpers.h"
#include "ui/panes/PaneSupport.h"
#include "ui/partition/TSelectTendersForm.h"
#include "ui/partition/TTrialPegInputForm.h"
#include "ui/partition/TtpPartTenderFrame.h"
#include "ui/partition/TtpPartTenderSetFrame.h"
#include "ui/partition/TtpPegPartSettingForm.h"
#include "ui/partition/TtpPricePartSettingForm.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace
{
constexpr Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment C = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;

// A titled panel around a grid.
QWidget* titled(const QString& caption, QWidget* content, QWidget* parent)
{
    // Adding the title and the content to the layout makes the panel their parent, so the panel
    // deletes them.
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MakePaneTitle(caption, panel));
    layout->addWidget(content, 1);
    return panel;
}
} // namespace

// The sub-dialogs are run through ExecDialog, which by default calls exec(); replacing it changes
// how they are answered without touching the commands. m_data is created in the initialiser list
// because the pages built in the body bind to its tables.
TtpMainForm::TtpMainForm(
    const TProjectManagerData& tenderList, const TOpenProjectManager* openProjects, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , ExecDialog([](QDialog& dialog) { return dialog.exec(); })
    , m_data(std::make_unique<TtpMainData>(tenderList, openProjects))
    , m_tenderList(tenderList)
    , m_jtsMainDatas(new QTabBar(this))
    , m_pages(new QStackedWidget(this))
    , m_labGatherResult(new QLabel(this))
    , m_zgTenders(new TKXGrid(this))
    , m_tendersAdapter(new TndGridDBA(this))
    , m_zgNoPeg(new TKXGrid(this))
    , m_noPegAdapter(new TndGridTreeDBA(this))
    , m_trialFrame(new TtpPartTenderFrame(this))
    , m_partFrame(new TtpPartTenderSetFrame(this))
    , m_actnTrial(new QAction(QStringLiteral("桩号试算"), this))
    , m_actnLength(new QAction(QStringLiteral("距离模式"), this))
    , m_actnAmount(new QAction(QStringLiteral("金额模式"), this))
{
    setObjectName(QStringLiteral("TtpMainForm"));
    setWindowTitle(QStringLiteral("标段划分"));
    auto* bar = new QMenuBar(this);
    createMenu(bar);
    m_jtsMainDatas->setObjectName(QStringLiteral("jtsMainDatas"));
    for (const QString& tab : { QStringLiteral("基础信息"), QStringLiteral("桩号试算"), QStringLiteral("标段划分") })
        m_jtsMainDatas->addTab(tab);
    // Added in the order of the tabs, because the tab index is used directly as the page index.
    m_pages->addWidget(createBasicPage());
    m_pages->addWidget(m_trialFrame);
    m_pages->addWidget(m_partFrame);
    m_trialFrame->SetPartTender(&m_data->TrialRange());
    connect(m_jtsMainDatas, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(2);
    layout->setMenuBar(bar);
    layout->addWidget(m_jtsMainDatas);
    layout->addWidget(m_pages, 1);
    resize(1104, 675);
}

// Members are destroyed before the base class deletes the child widgets, so m_data would disappear
// while grids, adapters and frames still pointed into it.
TtpMainForm::~TtpMainForm()
{
    // The grids let go of the tables before the data goes.
    m_noPegAdapter->SetIDTree(nullptr);
    m_noPegAdapter->SetGrid(nullptr);
    m_tendersAdapter->SetDataView(nullptr);
    m_trialFrame->SetPartTender(nullptr);
    m_partFrame->TenderFrame().SetPartTender(nullptr);
}

void TtpMainForm::createMenu(QMenuBar* bar)
{
    QMenu* part = bar->addMenu(QStringLiteral("标段划分"));
    part->addAction(m_actnLength);
    part->addAction(m_actnAmount);
    bar->addAction(m_actnTrial);
    connect(m_actnTrial, &QAction::triggered, this, [this] { runGuarded([this] { Trial(); }); });
    connect(m_actnLength, &QAction::triggered, this, [this] { runGuarded([this] { PartByLength(); }); });
    connect(m_actnAmount, &QAction::triggered, this, [this] { runGuarded([this] { PartByAmount(); }); });
}

QWidget* TtpMainForm::createBasicPage()
{
    m_labGatherResult->setObjectName(QStringLiteral("labGatherResult"));
    m_zgTenders->setObjectName(QStringLiteral("zgTenders"));
    SetupPaneGrid(*m_zgTenders, 1);
    m_tendersAdapter->SetExtendRowCount(0);
    // With no options set, the tender list allows neither editing nor deleting.
    m_tendersAdapter->SetOptions({});
    m_tendersAdapter->SetGrid(m_zgTenders);
    AddPaneColumns(m_tendersAdapter->Columns(),
        { { "Name", "标段名称", 200, L, true }, { "TotalPrice", "金额", 100, R, true },
            { "NodeCount", "清单行数", 60, R, true } });
    // Bound once, like the tree below; Prepare does not bind them again after a gather, so both
    // objects must stay in place inside m_data.
    m_tendersAdapter->SetDataView(&m_data->SelectTenderData().ndvTenders());

    m_zgNoPeg->setObjectName(QStringLiteral("zgNoPegBills"));
    SetupPaneGrid(*m_zgNoPeg, 1);
    // These three fields describe the tree by ID: a record names its parent and its next sibling.
    m_noPegAdapter->SetKeyFieldName(QStringLiteral("ID"));
    m_noPegAdapter->SetParentFieldName(QStringLiteral("ParentID"));
    m_noPegAdapter->SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    m_noPegAdapter->SetTreeCellCol(1);
    m_noPegAdapter->SetExtendRowCount(0);
    AddPaneColumns(m_noPegAdapter->Columns(),
        { { "Code", "项目节编号", 120, L, true }, { "B_Code", "清单编号", 80, L, true },
            { "Name", "名称", 200, L, true }, { "Units", "单位", 45, C, true }, { "Price", "单价", 60, R, true },
            { "Quantity", "数量", 80, R, true }, { "TotalPrice", "金额", 100, R, true },
            { "DrawingCode", "图号", 80, L, true } });
    m_noPegAdapter->SetGrid(m_zgNoPeg);
    m_noPegAdapter->SetIDTree(&m_data->GatherData().NoPegData().Tree());

    auto* page = new QWidget(this);
    auto* splitter = new QSplitter(Qt::Horizontal, page);
    splitter->addWidget(titled(QStringLiteral(" 参与汇总项目"), m_zgTenders, splitter));
    splitter->addWidget(titled(QStringLiteral(" 无桩号数据"), m_zgNoPeg, splitter));
    // Extra width goes to the right-hand panel, which has the wider table.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 400, 700 });
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_labGatherResult);
    layout->addWidget(splitter, 1);
    return page;
}

bool TtpMainForm::Prepare()
{
    // Opens with the ticks of the previous run. Cancelling leaves those IDs and the last gather as
    // they were.
    TSelectTendersForm select(m_tenderList, m_chosenIDs, this);
    if (ExecDialog(select) != QDialog::Accepted)
        return false;
    // Folder IDs are included, which the dialog needs to restore its boxes next time.
    m_chosenIDs = select.TickedIDs();
    {
        // The block ends the wait cursor before the frames are updated.
        const WaitCursor wait;
        m_data->GatherSelected(m_chosenIDs);
    }
    m_labGatherResult->setText(m_data->GatherResultText());
    // A new gather empties the trial range and the partition.
    m_trialFrame->SetPartTender(&m_data->TrialRange());
    // PartSet is read again after the gather so that the partition page does not go on showing the
    // previous tenders' parts.
    m_partFrame->Refresh(m_data->PartSet());
    return true;
}

QString TtpMainForm::GatherResultText() const
{
    return m_labGatherResult->text();
}

bool TtpMainForm::Trial()
{
    TTrialPegInputForm input(this);
    const TtpPartTender& trial = m_data->TrialRange();
    // Offers the last trial for correction: "K1+000" and "K2+500" become "K1+000~K2+500", the form
    // the dialog's parser accepts. Without an earlier trial the edit starts empty.
    if (!trial.BeginPeg().isEmpty())
        input.SetPegText(trial.BeginPeg() + QLatin1Char('~') + trial.EndPeg());
    if (ExecDialog(input) != QDialog::Accepted)
        return false;
    {
        const WaitCursor wait;
        // The text has already passed the dialog's Confirm, so it is one TPegFilter can read.
        m_data->Trial(input.PegText());
    }
    // Given to the frame again after the calculation, so that it shows the new range.
    m_trialFrame->SetPartTender(&m_data->TrialRange());
    ShowPage(TrialPage);
    return true;
}

bool TtpMainForm::PartByLength()
{
    TtpPartTenderSet& set = m_data->PartSet();
    // Without ranges from an earlier run, the whole extent from the smallest to the largest peg is
    // proposed as one range. The set is a reference into m_data, so this proposal stays there even
    // if the dialog is cancelled.
    if (set.RangeTexts.isEmpty())
        set.RangeTexts << FormatPegText(m_data->Pegs().MinPeg()) + QLatin1Char('~')
                + FormatPegText(m_data->Pegs().MaxPeg());
    TtpPegPartSettingForm settings(set.RangeTexts, this);
    if (ExecDialog(settings) != QDialog::Accepted)
        return false;
    // Stored before the cut, because PartByRanges gets the pegs as its argument and finds the
    // ranges in the set. They are also what the next opening starts from.
    set.RangeTexts = settings.Ranges();
    {
        const WaitCursor wait;
        set.PartByRanges(m_data->Pegs());
    }
    m_partFrame->Refresh(set);
    ShowPage(PartitionPage);
    return true;
}

bool TtpMainForm::PartByAmount()
{
    TtpPartTenderSet& set = m_data->PartSet();
    // Nothing to cut: said before the settings are asked for.
    if (const QString refusal = TtpPartTenderSet::AmountModeRefusal(m_data->Pegs()); !refusal.isEmpty()) {
        // The refusal text doubles as the flag: an empty string means that the amount mode can go
        // ahead.
        ShowInfo(refusal);
        return false;
    }
    TtpPricePartSettingForm settings(set.PriceInfo, this);
    if (ExecDialog(settings) != QDialog::Accepted)
        return false;
    // Taken over after OK alone, so cancelling keeps the former settings and the partition on
    // show.
    set.PriceInfo = settings.Info();
    {
        const WaitCursor wait;
        set.PartByAmount(m_data->Pegs());
    }
    m_partFrame->Refresh(set);
    ShowPage(PartitionPage);
    return true;
}

void TtpMainForm::ShowPage(int page)
{
    // The tab emits currentChanged only when its index really changes. Setting the page as well
    // keeps the two together when the tab already stands there.
    m_jtsMainDatas->setCurrentIndex(page);
    m_pages->setCurrentIndex(page);
}

int TtpMainForm::CurrentPage() const
{
    return m_pages->currentIndex();
}

// Stays until the window is closed, with the busy guard held throughout. The tender selection
// comes before the main window appears, so cancelling it ends the tool without showing an empty
// window.
void ShowPartitionTool(QWidget* owner)
{
    BusyGuard busy;
    QWidget* parent = GetDialogOwner(owner);
    TtpMainForm window(GetProjectManagerData(), &GetOpenProjectManager(), parent);
    if (!window.Prepare())
        return;
    // Centres the window on its owner. At 1104 by 675 its own centre is (551, 337), so an owner
    // centred on (900, 500) puts the top left corner at (349, 163).
    if (parent)
        window.move(parent->geometry().center() - window.rect().center());
    window.exec();
}
