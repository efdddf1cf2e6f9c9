/*
 * Shows the report templates as a tree, previews the chosen report page by page and sends it for
 * signing or as a sketch. A click in the tree reloads the list of sent reports, sets the buttons
 * and lays the report out through the opener; the generate button then uploads that same report.
 * m_report, m_shownItem and m_currentPage describe the report in the preview and change together.
 * Init must run before the mode is set and before the tree is used, since it creates the upload
 * object.
 */
#include "ui/cloud/TSignOnlineReportsForm.h"

#include "exchange/cloud/TPHPWeb.h"
#include "platform/UserInteraction.h"
#include "ui/cloud/TRenameSignReportForm.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// Runs a command of the window: a silent abort ends it quietly, any other
// error of the program is shown.
template <class Command> void runCommand(Command&& command)
{
    // Errors end here instead of travelling into Qt's event loop; exceptions of other types still
    // pass through.
    try {
        command();
    } catch (const EAbort&) {
    } catch (const EQmError& error) {
        ShowError(error.userMessage());
    }
}

// The wait cursor for as long as a report is laid out.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

TSignOnlineReportsForm::TSignOnlineReportsForm(TPHPWeb& web, QWidget* parent)
    : QDialog(parent)
    , m_web(web)
{
    buildControls();
    resize(1295, 644);
    // The default question; a caller may replace it at any time.
    AskRename = [this](const QString& name) { return ExecuteRenameSignReport(name, this); };
}

TSignOnlineReportsForm::~TSignOnlineReportsForm() = default;

void TSignOnlineReportsForm::buildControls()
{
    tvReports = new QTreeWidget(this);
    tvReports->setHeaderHidden(true);
    tvReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvReports->setFixedWidth(280);

    msbReportsPreview = new QScrollArea(this);
    msbReportsPreview->setBackgroundRole(QPalette::Dark);
    previewImage = new QLabel;
    // Without tracking, mouse moves arrive only while a button is held, and the cursor would not
    // change over the page bands.
    previewImage->setMouseTracking(true);
    previewImage->installEventFilter(this);
    // The scroll area takes ownership of the label and leaves its size alone, so ShowPage and
    // clearReport resize it themselves.
    msbReportsPreview->setWidget(previewImage);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    lblAlreadyUpload = new QLabel(QStringLiteral("该报表已上传完成"), bottom);
    lblAlreadyUpload->setStyleSheet(QStringLiteral("color: #008000;"));
    lblEpureHint = new QLabel(QStringLiteral("请选择需要添加草图的报表"), bottom);
    cbFillZero = new QCheckBox(QStringLiteral("小数补0"), bottom);
    pnlPageControl = new QWidget(bottom);
    lblPages = new QLabel(QStringLiteral("1/N"), pnlPageControl);
    btnPre = new QPushButton(QStringLiteral("上一页"), pnlPageControl);
    btnNext = new QPushButton(QStringLiteral("下一页"), pnlPageControl);
    auto* pages = new QHBoxLayout(pnlPageControl);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(btnPre);
    pages->addWidget(lblPages);
    pages->addWidget(btnNext);
    pbGenerate = new QPushButton(QStringLiteral("生成"), bottom);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->addWidget(lblEpureHint);
    bottomRow->addWidget(lblAlreadyUpload);
    bottomRow->addStretch(1);
    bottomRow->addWidget(cbFillZero);
    bottomRow->addWidget(pnlPageControl);
    bottomRow->addWidget(pbGenerate);

    auto* right = new QVBoxLayout;
    right->addWidget(msbReportsPreview, 1);
    right->addWidget(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tvReports);
    layout->addLayout(right, 1);

    // These appear later, through setMode and showCommandsFor. The casts give the list a single
    // element type.
    for (QWidget* hidden : { static_cast<QWidget*>(lblAlreadyUpload), static_cast<QWidget*>(pbGenerate),
             static_cast<QWidget*>(lblEpureHint), pnlPageControl })
        hidden->hide();

    connect(tvReports, &QTreeWidget::itemClicked, this, [this] { runCommand([this] { tvReportsClick(); }); });
    connect(pbGenerate, &QPushButton::clicked, this, [this] { runCommand([this] { pbGenerateClick(); }); });
    connect(btnPre, &QPushButton::clicked, this, [this] { btnPreClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(cbFillZero, &QCheckBox::clicked, this, [this] { cbFillZeroClick(); });
}

void TSignOnlineReportsForm::Init(
    const TSignTarget& target, const QList<TSignTemplate>& templates, TReportOpener opener)
{
    m_target = target;
    m_templates = templates;
    m_opener = std::move(opener);
    m_upload = std::make_unique<TSignOnlineUpload>(m_web, m_reports, m_target);
    // The member is looked up at the time of the question, so an AskRename set after Init still
    // counts; an empty one answers no.
    m_upload->AskRename = [this](const QString& name) { return AskRename && AskRename(name); };
    clearReport(); // the tree's items are made again
    TTemplateManagerHelper::FillTree(*tvReports, m_templates);
}

void TSignOnlineReportsForm::setMode(int mode, const QString& caption)
{
    m_mode = mode;
    setWindowTitle(caption);
    lblEpureHint->setVisible(mode == 1);
    // Before Init there is no upload object, and the list is not loaded. A failed load is
    // reported, and the window can still open.
    if (m_upload)
        runCommand([this] { m_upload->LoadList(); });
}

void TSignOnlineReportsForm::SetSignMode()
{
    setMode(0, QStringLiteral("在线签署"));
}

void TSignOnlineReportsForm::SetSketchMode()
{
    setMode(1, QStringLiteral("插入计量草图"));
}

void TSignOnlineReportsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs FormShow on the first showing only, so hiding and showing the window again keeps the
    // user's selection.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TSignOnlineReportsForm::FormShow()
{
    tvReports->expandAll();
    // Selecting in code does not send itemClicked, so no report is laid out yet.
    if (tvReports->topLevelItemCount() > 0)
        tvReports->setCurrentItem(tvReports->topLevelItem(0));
}

// The item's user data is an index into m_templates, and one outside the list gives nullptr. Unset
// data would read as 0, the first template, so a category needs a number out of range. The pointer
// is good until Init replaces the list.
const TSignTemplate* TSignOnlineReportsForm::templateOf(const QTreeWidgetItem* item) const
{
    const int index = item ? item->data(0, Qt::UserRole).toInt() : -1;
    return index >= 0 && index < m_templates.size() ? &m_templates[index] : nullptr;
}

const TSignTemplate* TSignOnlineReportsForm::selectedTemplate() const
{
    return templateOf(tvReports->currentItem());
}

void TSignOnlineReportsForm::tvReportsClick()
{
    if (!tvReports->currentItem())
        return;
    const TSignTemplate* entry = selectedTemplate();
    // The list is loaded before showCommandsFor, which looks the template up among the sent
    // reports. An error here ends the click with the former report still in the preview.
    m_upload->LoadList();
    showCommandsFor(entry);
    // A category only hides the commands; the report shown before stays in the preview.
    if (entry)
        openReport(*entry);
    tvReports->setFocus();
}

void TSignOnlineReportsForm::showCommandsFor(const TSignTemplate* entry)
{
    pbGenerate->setVisible(entry);
    cbFillZero->setVisible(entry);
    pnlPageControl->setVisible(entry);
    lblAlreadyUpload->setVisible(entry && m_reports.Find(m_target.Phase, entry->Name));
}

// tvReportsClick has already set the commands for the template that was then cancelled, so they
// are set again for the one shown.
void TSignOnlineReportsForm::keepShownReport()
{
    if (!m_report || !m_shownItem) {
        clearReport();
        return;
    }
    tvReports->setCurrentItem(m_shownItem);
    showCommandsFor(selectedTemplate());
}

// With page 0 of 0 neither neighbour exists, so the paging checks all refuse. The label shrinks to
// nothing so that the scroll area keeps no range for the old page.
void TSignOnlineReportsForm::clearReport()
{
    m_report.reset();
    m_shownItem = nullptr;
    m_currentPage = 0;
    previewImage->clear();
    previewImage->resize(0, 0);
    pnlPageControl->hide();
}

void TSignOnlineReportsForm::openReport(const TSignTemplate& entry)
{
    // The new report stays in a local until the opener succeeds, so a cancel leaves the old one
    // untouched.
    std::unique_ptr<IReportRenderer> report;
    try {
        // Destroyed on leaving the try block, before a handler runs, so messages appear with the
        // normal cursor.
        const WaitCursor wait;
        report = m_opener ? m_opener(entry, cbFillZero->isChecked()) : nullptr;
    } catch (const EAbort&) {
        keepShownReport(); // a tender picker of the form was cancelled
        return;
    } catch (const EQmError&) {
        // The error is shown; the report shown before is not the one selected.
        clearReport();
        throw;
    }
    m_report = std::move(report);
    m_shownItem = tvReports->currentItem();
    // PageCount is asked before the first page is drawn, so ShowPage(1) is reached only with a
    // page to show.
    if (!m_report || m_report->PageCount() == 0) {
        clearReport();
        ShowInfo(QStringLiteral("报表无数据,请选择其他报表。"));
        return;
    }
    try {
        msbReportsPreview->horizontalScrollBar()->setValue(0);
        msbReportsPreview->verticalScrollBar()->setValue(0);
        ShowPage(1);
    } catch (const EQmError&) {
        // A report whose first page cannot be drawn is dropped, so it cannot be sent either.
        clearReport();
        ShowInfo(QStringLiteral("当前报表显示可能存在问题,请联系客服人员协助处理。"));
    }
}

int TSignOnlineReportsForm::PageCount() const
{
    return m_report ? m_report->PageCount() : 0;
}

// The page counts from 1 and is not checked here; the callers in this class keep it within
// PageCount().
void TSignOnlineReportsForm::ShowPage(int page)
{
    if (!m_report)
        return;
    m_currentPage = page;
    const QImage image = RenderPageImage(*m_report, page);
    previewImage->setPixmap(QPixmap::fromImage(image));
    previewImage->resize(image.size());
    lblPages->setText(QStringLiteral("%1/%2").arg(page).arg(PageCount()));
}

void TSignOnlineReportsForm::btnPreClick()
{
    if (m_currentPage < 2)
        ShowWarning(QStringLiteral("已经是最前了"));
    else
        ShowPage(m_currentPage - 1);
}

void TSignOnlineReportsForm::btnNextClick()
{
    if (m_currentPage < PageCount())
        ShowPage(m_currentPage + 1);
    else
        ShowWarning(QStringLiteral("已经是最后了"));
}

void TSignOnlineReportsForm::cbFillZeroClick()
{
    // Without a report the box is simply read by the next openReport.
    if (!m_report)
        return;
    // The report is not laid out again; the switch is set and the current page redrawn.
    m_report->SetFillZero(cbFillZero->isChecked());
    ShowPage(m_currentPage);
}

// On a page 794 pixels wide, x below 150 goes back and x above 644 goes on. If the image is so
// narrow that the bands overlap, going back wins, except on page 1.
void TSignOnlineReportsForm::pageClicked(int x)
{
    if (x < kPageBand && m_currentPage >= 2)
        ShowPage(m_currentPage - 1);
    else if (x > previewImage->width() - kPageBand && m_currentPage < PageCount())
        ShowPage(m_currentPage + 1);
}

void TSignOnlineReportsForm::updateCursor(int x)
{
    // Must match the conditions of pageClicked, so that the hand appears just where a click turns
    // the page.
    if ((x < kPageBand && m_currentPage >= 2) || (x > previewImage->width() - kPageBand && m_currentPage < PageCount()))
        previewImage->setCursor(Qt::PointingHandCursor);
    else
        previewImage->unsetCursor();
}

bool TSignOnlineReportsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == previewImage && m_report) {
        if (event->type() == QEvent::MouseMove)
            updateCursor(int(static_cast<QMouseEvent*>(event)->position().x()));
        else if (event->type() == QEvent::MouseButtonPress)
            pageClicked(int(static_cast<QMouseEvent*>(event)->position().x()));
    }
    // The events are only observed here, and the label still gets them.
    return QDialog::eventFilter(watched, event);
}

void TSignOnlineReportsForm::pbGenerateClick()
{
    // The report shown goes under its own template's name: the arrow keys
    // move the selection without opening the template they reach.
    const TSignTemplate* entry = templateOf(m_shownItem);
    if (!entry || !m_report || !m_web.CheckServer())
        return;
    // Holds the report by reference, so m_report must not be replaced while the upload runs.
    TRenderedReportPages pages(*m_report);
    // A sketch record stays listed even when a page failed (EAbort).
    const auto showSent = [&] { lblAlreadyUpload->setVisible(m_reports.Find(m_target.Phase, entry->Name)); };
    try {
        if (m_mode == 0)
            m_upload->UploadSign(pages, entry->Name);
        else
            m_upload->UploadSketch(pages, entry->Name);
    } catch (...) {
        // The label is refreshed before the error goes on to runCommand, as the sent list may have
        // changed by then.
        showSent();
        throw;
    }
    showSent();
}

namespace
{

void showReports(bool sketches, const TSignTarget& target, const QList<TSignTemplate>& templates, TReportOpener opener,
    QWidget* parent)
{
    TPHPWeb& web = PHPWeb();
    if (!web.CheckServer())
        return;
    TSignOnlineReportsForm form(web, parent);
    // Init goes before the mode, because setMode loads the sent list only once the upload object
    // exists.
    form.Init(target, templates, std::move(opener));
    if (sketches)
        form.SetSketchMode();
    else
        form.SetSignMode();
    form.exec();
}

} // namespace

void ShowSignOnlineReports(
    const TSignTarget& target, const QList<TSignTemplate>& templates, TReportOpener opener, QWidget* parent)
{
    showReports(false, target, templates, std::move(opener), parent);
}

void ShowSketchReports(
    const TSignTarget& target, const QList<TSignTemplate>& templates, TReportOpener opener, QWidget* parent)
{
    showReports(true, target, templates, std::move(opener), parent);
}
