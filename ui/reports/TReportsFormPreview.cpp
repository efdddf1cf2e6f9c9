// The preview side of the report window: the engine's pages at real size or
// fitted, navigation, the printed page range and the output options.
#include "ui/reports/TReportsForm.h"

#include "controls/kit/GuardedCall.h"
#include "printcom/print/TReportPrinter.h"
#include "printcom/template/TPrintComXML.h"
#include "reports/TReportConfig.h"
#include "ui/reports/ReportPrinter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace
{

// Makes a button owned by the bar whose click runs act through runGuarded. The lambda keeps its
// own copy of act, so callers may pass a temporary, but whatever act captures must outlive the
// button.
QToolButton* barButton(QToolBar* bar, const QString& caption, const std::function<void()>& act, bool check = false)
{
    auto* button = new QToolButton;
    button->setText(caption);
    button->setCheckable(check);
    QObject::connect(button, &QToolButton::clicked, button, [act] { runGuarded(act); });
    bar->addWidget(button);
    return button;
}

// NoInsert keeps typed text out of the list, so the items stay the page numbers set by
// setPageLists and index + 1 remains the page number.
QComboBox* pageBox()
{
    auto* box = new QComboBox;
    box->setEditable(true);
    box->setMinimumWidth(64);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

} // namespace

// Nothing here is given a parent at first; the layout makes the bars and the scroll area children
// of side, and the caller has to place side itself.
QWidget* TReportsForm::buildPreviewSide()
{
    auto* side = new QWidget;
    auto* print = new QToolBar(QStringLiteral("打印控制"));
    barButton(print, QStringLiteral("打印"), [this] { xlbPrintClick(); });
    barButton(print, QStringLiteral("当前页"), [this] { xlbPrintCurPageClick(); });
    barButton(print, QStringLiteral("导出Excel"), [this] { xlbToExcelClick(); });
    barButton(print, QStringLiteral("导出PDF"), [this] { xlbToPDFClick(); });
    print->addSeparator();
    // The four view buttons are kept as members because pressViewButton has to release the others
    // when one is pressed.
    xlbRealSize = barButton(
        print, QStringLiteral("显示实际大小"), [this] { xlbRealSizeClick(); }, true);
    xlbOnePage = barButton(
        print, QStringLiteral("显示一页"), [this] { xlbOnePageClick(); }, true);
    xlbTwoPage = barButton(
        print, QStringLiteral("显示两页"), [this] { xlbTwoPageClick(); }, true);
    xlbFourPage = barButton(
        print, QStringLiteral("显示四页"), [this] { xlbFourPageClick(); }, true);
    print->addSeparator();
    barButton(print, QStringLiteral("第一页"), [this] { xlbFirstPageClick(); });
    barButton(print, QStringLiteral("前一页"), [this] { xlbPrePageClick(); });
    barButton(print, QStringLiteral("后一页"), [this] { xlbNextPageClick(); });
    barButton(print, QStringLiteral("最后一页"), [this] { xlbLastPageClick(); });
    xcbPages = pageBox();
    xcbPages->setToolTip(QStringLiteral("页码选择"));
    print->addWidget(xcbPages);
    print->addSeparator();
    barButton(print, QStringLiteral("设置"), [this] { xlbSetupClick(); });
    barButton(print, QStringLiteral("关闭"), [this] { close(); });
    // A typed page counts only if it is a number from 1 up that GoToPage accepts; otherwise the
    // box goes back to the current page. With 5 pages, typing 7 or "abc" changes nothing but the
    // text.
    connect(xcbPages->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        runGuarded([this] {
            bool isNumber = false;
            const int page = xcbPages->currentText().trimmed().toInt(&isNumber);
            if (!isNumber || page < 1 || !GoToPage(page))
                xcbPages->setEditText(QString::number(m_currentPage));
        });
    });
    // The activated signal comes only from a choice by the user, so the setCurrentIndex call in
    // GoToPage does not lead back here.
    connect(xcbPages, &QComboBox::activated, this,
        [this](int index) { runGuarded([this, index] { GoToPage(index + 1); }); });

    m_scroll = new QScrollArea;
    m_previewBox = new QLabel;
    m_previewBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setWidget(m_previewBox);
    // The label keeps the size resizePreview gives it. If the scroll area resized it, a page at
    // real size could not be larger than the window and be scrolled.
    m_scroll->setWidgetResizable(false);
    // The fitted views depend on the viewport's size, which also changes when scroll bars come and
    // go, so the viewport is watched rather than the dialog.
    m_scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(print);
    layout->addWidget(buildOptionBar());
    layout->addWidget(m_scroll, 1);
    return side;
}

QWidget* TReportsForm::buildOptionBar()
{
    // A tool bar: what a narrow window has no room for goes behind its
    // extension button instead of widening the window past the screen.
    auto* bar = new QToolBar(QStringLiteral("报表选项"));
    xcbStartPage = pageBox();
    xcbEndPage = pageBox();
    bar->addWidget(new QLabel(QStringLiteral("打印起始页码:")));
    bar->addWidget(xcbStartPage);
    bar->addWidget(new QLabel(QStringLiteral("打印结束页码:")));
    bar->addWidget(xcbEndPage);
    // The handler passes the last valid number by reference, so pagesEdited can both restore it
    // and replace it.
    connect(xcbStartPage->lineEdit(), &QLineEdit::editingFinished, this,
        [this] { pagesEdited(xcbStartPage, m_acceptedStart); });
    connect(
        xcbEndPage->lineEdit(), &QLineEdit::editingFinished, this, [this] { pagesEdited(xcbEndPage, m_acceptedEnd); });
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("纸张选择")));
    rdbtnA3 = new QRadioButton(QStringLiteral("A3"));
    rdbtnA4 = new QRadioButton(QStringLiteral("A4"));
    auto* papers = new QButtonGroup(bar);
    papers->addButton(rdbtnA3);
    papers->addButton(rdbtnA4);
    // Being tied to clicked, PaperClick runs for the user's choice and not when code checks one of
    // the buttons.
    connect(rdbtnA3, &QRadioButton::clicked, this, [this] { runGuarded([this] { PaperClick(rdbtnA3->text()); }); });
    connect(rdbtnA4, &QRadioButton::clicked, this, [this] { runGuarded([this] { PaperClick(rdbtnA4->text()); }); });
    // The switches are the settings' and kept at once, like every setting
    // the user changes.
    TReportConfig& config = *m_services.Config;
    // The handlers below keep a reference to this object, so it must exist when the bar is built
    // and outlive the check boxes.
    chkFillZero = new QCheckBox(QStringLiteral("小数补0"));
    chkFillZero->setChecked(config.FillZero);
    connect(chkFillZero, &QCheckBox::clicked, this, [this, &config] {
        runGuarded([this, &config] {
            // The preview takes the switch first and is redrawn from it; the configuration is
            // changed and written to disk only once the drawing has returned.
            m_preview->Settings.PadDecimals = chkFillZero->isChecked();
            redrawPreview();
            config.FillZero = chkFillZero->isChecked();
            config.SaveToIni();
        });
    });
    bar->addWidget(rdbtnA3);
    bar->addWidget(rdbtnA4);
    bar->addWidget(chkFillZero);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("Excel格式选择")));
    chkExcelMode = new QCheckBox(QStringLiteral("Excel单页输出"));
    chkExcelMode->setChecked(config.ExcelSinglePage);
    chkExcel2010 = new QCheckBox(QStringLiteral("Excel2010格式"));
    chkExcel2010->setChecked(config.Excel2010);
    // Each pass copies a pointer to the configuration member into the handler, so both boxes share
    // one piece of code and still write their own field after the loop has ended.
    for (auto [box, field] : { std::pair { chkExcelMode, &TReportConfig::ExcelSinglePage },
             std::pair { chkExcel2010, &TReportConfig::Excel2010 } })
        connect(box, &QCheckBox::clicked, this, [field, &config](bool checked) {
            runGuarded([field, &config, checked] {
                config.*field = checked;
                config.SaveToIni();
            });
        });
    bar->addWidget(chkExcelMode);
    bar->addWidget(chkExcel2010);
    return bar;
}

// Asks the engine each time and keeps no copy, so the range checks here follow a newly paginated
// report at once.
int TReportsForm::PageCount() const
{
    return m_preview->GetPageCount();
}

// Has to run again whenever the number of pages changes. It resets the printed range to the whole
// report: 5 pages give 1 to 5. Without pages the lists are empty and the accepted end is 0. The
// current page is left as it is.
void TReportsForm::setPageLists()
{
    QStringList numbers;
    for (int page = 1; page <= PageCount(); ++page)
        numbers << QString::number(page);
    for (QComboBox* box : { xcbPages, xcbStartPage, xcbEndPage }) {
        box->clear();
        box->addItems(numbers);
    }
    xcbStartPage->setCurrentIndex(0);
    xcbEndPage->setCurrentIndex(int(numbers.size()) - 1);
    m_acceptedStart = 1;
    m_acceptedEnd = PageCount();
}

// Stores the typed number if it is a page of the report, then rewrites the box in either case.
// With 5 pages and 2 accepted, typing 9 brings back 2, while " 4 " is accepted and shown as 4.
void TReportsForm::pagesEdited(QComboBox* box, int& accepted)
{
    bool isNumber = false;
    const int page = box->currentText().trimmed().toInt(&isNumber);
    if (isNumber && page >= 1 && page <= PageCount())
        accepted = page;
    box->setEditText(QString::number(accepted));
}

// Setting the text from code does not emit editingFinished, so the check is called by hand. A bad
// value leaves the earlier bound in force.
void TReportsForm::SetPageRange(const QString& start, const QString& end)
{
    xcbStartPage->setEditText(start);
    pagesEdited(xcbStartPage, m_acceptedStart);
    xcbEndPage->setEditText(end);
    pagesEdited(xcbEndPage, m_acceptedEnd);
}

// Reads the text of the box, not the accepted number; an empty box or one without a number gives
// 0.
int TReportsForm::RangeStart() const
{
    return xcbStartPage->currentText().trimmed().toInt();
}

int TReportsForm::RangeEnd() const
{
    return xcbEndPage->currentText().trimmed().toInt();
}

// Clicking a button that is already down releases it before the handler runs; setting all four
// states here presses it again. setChecked emits no clicked signal, so no view handler is started.
void TReportsForm::pressViewButton(QToolButton* button)
{
    for (QToolButton* view : { xlbRealSize, xlbOnePage, xlbTwoPage, xlbFourPage })
        view->setChecked(view == button);
}

bool TReportsForm::GoToPage(int n)
{
    // Page 0 is no page: the preview stays where it is.
    if (n < 1 || n > PageCount())
        return false;
    // The page must be stored before the redraw, which reads it to choose what to draw. The size
    // of the label stays, since changing the page does not alter the view.
    m_currentPage = n;
    xcbPages->setCurrentIndex(n - 1);
    redrawPreview();
    return true;
}

void TReportsForm::xlbPrePageClick()
{
    if (m_currentPage > 1)
        GoToPage(m_currentPage - 1);
}

// Moves by one page in the multi-page views too. With two pages per view, going from page 1 to 2
// shows the same pair, and going on to 3 shows the next.
void TReportsForm::xlbNextPageClick()
{
    if (m_currentPage < PageCount())
        GoToPage(m_currentPage + 1);
}

// Without pages this asks for page 0, which GoToPage refuses.
void TReportsForm::xlbLastPageClick()
{
    GoToPage(PageCount());
}

// The rows and columns of the engine are left alone, because redrawPreview reads them only for a
// fitted view with pages.
void TReportsForm::xlbRealSizeClick()
{
    pressViewButton(xlbRealSize);
    m_fitMode = false;
    m_pagesPerView = 1;
    RefreshPreview();
}

void TReportsForm::xlbOnePageClick()
{
    pressViewButton(xlbOnePage);
    m_preview->SetPreviewRows(1);
    m_preview->SetPreviewCols(1);
    m_fitMode = true;
    m_pagesPerView = 1;
    RefreshPreview();
}

// Wide pages are stacked and tall ones set side by side, which makes better use of the window. In
// each fitted view m_pagesPerView must equal rows times columns, as redrawPreview computes the
// first page shown from both.
void TReportsForm::xlbTwoPageClick()
{
    pressViewButton(xlbTwoPage);
    const bool wide = m_preview->Settings.PageWidth > m_preview->Settings.PageHeight;
    m_preview->SetPreviewRows(wide ? 2 : 1);
    m_preview->SetPreviewCols(wide ? 1 : 2);
    m_fitMode = true;
    m_pagesPerView = 2;
    RefreshPreview();
}

void TReportsForm::xlbFourPageClick()
{
    pressViewButton(xlbFourPage);
    m_preview->SetPreviewRows(2);
    m_preview->SetPreviewCols(2);
    m_fitMode = true;
    m_pagesPerView = 4;
    RefreshPreview();
}

// The size comes first: redrawPreview makes its image as large as the label is at that moment.
void TReportsForm::RefreshPreview()
{
    resizePreview();
    redrawPreview();
}

// The event is passed on after the refresh, so the viewport still handles its own resize.
bool TReportsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize && PageCount() > 0)
        runGuarded([this] { RefreshPreview(); });
    return QDialog::eventFilter(watched, event);
}

// Fitted views take exactly the viewport. At real size the label is the page plus a margin of 20,
// but never smaller than the viewport: a page of 800 x 1100 in a viewport of 1000 x 700 gives 1000
// x 1120, to be scrolled downwards.
void TReportsForm::resizePreview()
{
    const QSize client = m_scroll->viewport()->size();
    QSize size = client;
    if (!m_fitMode)
        size = QSize(std::max(m_preview->Settings.PageWidth + 20, client.width()),
            std::max(m_preview->Settings.PageHeight + 20, client.height()));
    if (m_previewBox->size() != size)
        m_previewBox->resize(size);
}

void TReportsForm::redrawPreview()
{
    // A report without data shows its template's layout.
    const bool layoutOnly = PageCount() == 0;
    // With neither pages nor a paginated template there is nothing to draw, and the picture shown
    // before stays.
    if (layoutOnly && m_preview->state() != TPrintCom::State::Paginated)
        return;
    QImage image(m_previewBox->size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Button));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    TPrintCom& report = *m_preview;
    // A bare layout is drawn unscaled even when a fitted view is chosen. The sheet is painted
    // before the contents, which would otherwise be covered.
    if (!m_fitMode || layoutOnly) {
        painter.translate(5, 5);
        report.DrawPageSheet(painter, 0, 0);
        if (layoutOnly)
            report.DrawPage(1, painter, 0, 0, TDrawMode::Layout);
        else
            report.DrawPage(m_currentPage, painter);
    } else {
        const int rows = report.PreviewRows(), cols = report.PreviewCols();
        const TPreviewLayout layout
            = PreviewLayout(report.Settings.PageWidth, report.Settings.PageHeight, QRectF(image.rect()), rows, cols);
        // Finds the group of pages holding the current one by rounding up. With four per view and
        // page 6 current, screen is (4 + 6 - 1) / 4 = 2 and first is 5; in a report of 7 pages the
        // loop then draws 5, 6 and 7.
        const int screen = (m_pagesPerView + m_currentPage - 1) / m_pagesPerView;
        const int first = (screen - 1) * rows * cols + 1;
        const double scaling = report.Scaling();
        // The fit factor is multiplied onto the report's own scaling. This must precede the loop,
        // which places the corners with the combined value, and the old scaling is put back
        // afterwards for other users of the report.
        report.SetScaling(layout.Scale * scaling);
        for (size_t i = 0; i < layout.Corners.size() && first + int(i) <= PageCount(); ++i) {
            // Without save and restore the translations would add up from one page to the next.
            painter.save();
            painter.translate(layout.Corners[i].x() * report.Scaling(), layout.Corners[i].y() * report.Scaling());
            report.DrawPageSheet(painter, 0, 0);
            report.DrawPage(first + int(i), painter);
            painter.restore();
        }
        report.SetScaling(scaling);
    }
    painter.end();
    m_previewBox->setPixmap(QPixmap::fromImage(image));
}

// The image is at least 1 x 1, since a painter cannot draw on an empty one. The frame is drawn one
// pixel narrower and lower because drawRect would otherwise put its right and bottom lines outside
// the image.
void TReportsForm::clearPreview()
{
    QImage image(m_previewBox->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Button));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    painter.end();
    m_previewBox->setPixmap(QPixmap::fromImage(image));
}

// Gives the picture as last drawn, without redrawing; it is a null image if nothing has been drawn
// yet.
QImage TReportsForm::PreviewImage() const
{
    return m_previewBox->pixmap().toImage();
}
