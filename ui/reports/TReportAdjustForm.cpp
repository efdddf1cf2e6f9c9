/*
 * Edits the report settings in a modal dialog of four pages and writes them back once the user
 * confirms. The constructor builds the controls, Init fills them from the settings, and Save reads
 * them back; ShowReportAdjust runs the three in that order. The six report fonts share one set of
 * controls and are edited in a working copy: a click on the tile strip picks the font, and
 * fontEdited stores changes in the copy. Paper and printer chosen by the user go to the report
 * printer at once, without waiting for Save.
 */
#include "ui/reports/TReportAdjustForm.h"

#include "dataset/TndConvert.h"
#include "project/properties/TProjProperties.h"
#include "reports/TReportConfig.h"
#include "ui/reports/ReportPrinter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Pixels from one tile's left edge to the next: 78 of tile and 1 of gap. The strip's width, the
// drawing and the click test all rest on it.
constexpr int kTileStep = 79;
// Position i means the same font here, in kTileFonts and in m_fonts, so the three orders must stay
// alike.
const char* const kTileTexts[] = { "表标题", "列标题", "表正文", "表合计", "表眉/表脚", "页眉/页脚" };

// QSpinBox clamps to its range: a stored margin of 120 would be shown as 100 and saved as 100.
QSpinBox* marginBox()
{
    auto* box = new QSpinBox;
    box->setRange(0, 100);
    return box;
}

// A rule group "编号", "名称", "编号和名称" (ids 0, 1, 2).
QGroupBox* ruleGroup(const QString& title, QButtonGroup*& group, QWidget* owner)
{
    auto* box = new QGroupBox(title);
    auto* layout = new QHBoxLayout(box);
    // The group is no widget and is deleted by owner. It goes back through the reference so that
    // Init and Save can translate between ids and checked buttons.
    group = new QButtonGroup(owner);
    const char* const texts[] = { "编号", "名称", "编号和名称" };
    for (int tag = 0; tag < 3; ++tag) {
        auto* radio = new QRadioButton(QString::fromUtf8(texts[tag]));
        group->addButton(radio, tag);
        layout->addWidget(radio);
    }
    return box;
}

// The fonts of the tiles 0 to 5.
constexpr TReportFont TReportConfig::*kTileFonts[]
    = { &TReportConfig::TitleFont, &TReportConfig::ColumnTitleFont, &TReportConfig::BodyFont, &TReportConfig::TotalFont,
          &TReportConfig::TableHeadFootFont, &TReportConfig::PageHeadFootFont };

} // namespace

// config is kept by reference and must outlive the dialog. The controls hold no stored values
// until Init has run, so Init has to come before exec and Save.
TReportAdjustForm::TReportAdjustForm(TReportConfig& config, QWidget* parent, TProjProperties* tender)
    : QDialog(parent)
    , m_config(config)
    , m_tender(tender)
{
    setWindowTitle(QStringLiteral("报表设置"));
    auto* bar = new QHBoxLayout;
    const char* const captions[] = { " 纸    张 ", " 页    面 ", " 报表格式 ", "汇总/审核" };
    // tag is both the button's position and the index of its page, so the captions must follow the
    // order in which the pages are added below.
    for (int tag = 0; tag < 4; ++tag) {
        auto* button = new QToolButton;
        button->setText(QString::fromUtf8(captions[tag]));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        connect(button, &QToolButton::clicked, this, [this, tag] { ShowPage(tag); });
        m_pageButtons.append(button);
        bar->addWidget(button);
    }
    bar->addStretch();
    jpsReportAdjust = new QStackedWidget;
    jpsReportAdjust->addWidget(buildPaperPage());
    jpsReportAdjust->addWidget(buildPagePage());
    jpsReportAdjust->addWidget(buildTemplatePage());
    jpsReportAdjust->addWidget(buildGatherPage());

    auto* ok = new QPushButton(QStringLiteral("确  定"));
    auto* cancel = new QPushButton(QStringLiteral("取  消"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(jpsReportAdjust, 1);
    layout->addLayout(buttons);
    // Font edits go into this copy, so the settings keep their own fonts until Save.
    for (size_t tile = 0; tile < m_fonts.size(); ++tile)
        m_fonts[tile] = m_config.*kTileFonts[tile];
    ShowPage(0);
    resize(520, 400);
}

QWidget* TReportAdjustForm::buildPaperPage()
{
    auto* page = new QWidget;
    auto* paper = new QGroupBox(QStringLiteral("纸张大小(mm × mm)"));
    auto* paperLayout = new QVBoxLayout(paper);
    cbPageName = new QComboBox;
    cbPageName->addItems({ QStringLiteral("A4"), QStringLiteral("A3") });
    lblWidth = new QLabel(QStringLiteral("宽度(W):"));
    lblHeight = new QLabel(QStringLiteral("高度(H):"));
    paperLayout->addWidget(cbPageName);
    paperLayout->addWidget(lblWidth);
    paperLayout->addWidget(lblHeight);
    // textActivated is sent only for a choice by the user, so Init can set the index without
    // touching the printer's paper.
    connect(cbPageName, &QComboBox::textActivated, this, [this](const QString& name) { paperChosen(name); });

    auto* margins = new QGroupBox(QStringLiteral("页边距(mm)"));
    auto* marginLayout = new QFormLayout(margins);
    marginLayout->addRow(QStringLiteral("上边距:"), seUpEdge = marginBox());
    marginLayout->addRow(QStringLiteral("下边距:"), seDownEdge = marginBox());
    marginLayout->addRow(QStringLiteral("左边距:"), seLeftEdge = marginBox());
    marginLayout->addRow(QStringLiteral("右边距:"), seRightEdge = marginBox());

    auto* printer = new QGroupBox(QStringLiteral("打印机"));
    auto* printerLayout = new QVBoxLayout(printer);
    cbPrinter = new QComboBox;
    printerLayout->addWidget(cbPrinter);
    // The program's report printer only: the system's default stays.
    connect(cbPrinter, &QComboBox::textActivated, this, [](const QString& name) { SelectReportPrinter(name); });

    auto* grid = new QGridLayout(page);
    grid->addWidget(paper, 0, 0);
    grid->addWidget(margins, 0, 1, 2, 1);
    grid->addWidget(printer, 1, 0);
    return page;
}

QWidget* TReportAdjustForm::buildPagePage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    // Shown until Init puts in the stored width; Save falls back to the same 0.75 when the text is
    // no number.
    edtReportCellLine = new QLineEdit(QStringLiteral("0.75"));
    seBorderLine = new QSpinBox;
    seBorderLine->setRange(0, 50);
    form->addRow(QStringLiteral("表格线粗(&A)"), edtReportCellLine);
    form->addRow(QStringLiteral("边框线粗(&B)"), seBorderLine);
    auto* checks = new QGridLayout;
    chkRepBorderUnderLine = new QCheckBox(QStringLiteral("报表边框横线"));
    chkRepBorderVerLine = new QCheckBox(QStringLiteral("报表边框竖线"));
    chkRepCellVerLine = new QCheckBox(QStringLiteral("报表表格竖线"));
    chkRepCellHorLine = new QCheckBox(QStringLiteral("报表表格横线"));
    chkAutoRetLine = new QCheckBox(QStringLiteral("自动换行打印"));
    chkNarrow = new QCheckBox(QStringLiteral("内容窄体输出"));
    const QList<QCheckBox*> boxes { chkRepBorderUnderLine, chkRepBorderVerLine, chkRepCellVerLine, chkRepCellHorLine,
        chkAutoRetLine, chkNarrow };
    // Two boxes per row: box 3 lands in row 1, column 1.
    for (int i = 0; i < boxes.size(); ++i)
        checks->addWidget(boxes[i], i / 2, i % 2);

    auto* fonts = new QGroupBox(QStringLiteral("字体字号设置"));
    auto* fontLayout = new QVBoxLayout(fonts);
    imgFontType = new QLabel;
    // 6 * 79 = 474 pixels, fixed, so that a click's x divided by the step gives a tile from 0 to 5
    // however wide the dialog is.
    imgFontType->setFixedSize(6 * kTileStep, 25);
    // A QLabel has no clicked signal, so eventFilter picks out its mouse presses.
    imgFontType->installEventFilter(this);
    auto* fontRow = new QHBoxLayout;
    cbFontName = new QComboBox;
    // Editable, so that a font missing from this machine can still be shown and kept.
    cbFontName->setEditable(true);
    cbFontSize = new QComboBox;
    for (int size : { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 })
        cbFontSize->addItem(QString::number(size));
    sbBold = new QToolButton;
    sbBold->setText(QStringLiteral("B"));
    sbItalic = new QToolButton;
    sbItalic->setText(QStringLiteral("I"));
    sbUnderline = new QToolButton;
    sbUnderline->setText(QStringLiteral("U"));
    for (QToolButton* button : { sbBold, sbItalic, sbUnderline }) {
        button->setCheckable(true);
        connect(button, &QToolButton::toggled, this, [this] { fontEdited(); });
    }
    // Unlike textActivated, these signals also come when code changes the controls, which is why
    // fontEdited checks m_showingFont.
    connect(cbFontName, &QComboBox::currentTextChanged, this, [this] { fontEdited(); });
    connect(cbFontSize, &QComboBox::currentTextChanged, this, [this] { fontEdited(); });
    fontRow->addWidget(cbFontName, 1);
    fontRow->addWidget(cbFontSize);
    fontRow->addWidget(sbBold);
    fontRow->addWidget(sbItalic);
    fontRow->addWidget(sbUnderline);
    fontLayout->addWidget(imgFontType);
    fontLayout->addLayout(fontRow);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(checks);
    layout->addWidget(fonts);
    layout->addStretch();
    return page;
}

QWidget* TReportAdjustForm::buildTemplatePage()
{
    // The switches of the open tender's columns, as the project properties
    // keep them.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("项目显示")));
    cbShowPriceChange = new QCheckBox(QStringLiteral("单价变更"));
    cbShowBGLCode = new QCheckBox(QStringLiteral("变更令"));
    cbShowPriceChange->setToolTip(QStringLiteral("控制变更单价、本期单价变更列显示"));
    cbShowBGLCode->setToolTip(cbShowPriceChange->toolTip());
    layout->addWidget(cbShowPriceChange);
    layout->addWidget(cbShowBGLCode);
    layout->addStretch();
    return page;
}

QWidget* TReportAdjustForm::buildGatherPage()
{
    auto* page = new QWidget;
    auto* levels = new QGroupBox(QStringLiteral("层次"));
    auto* levelLayout = new QGridLayout(levels);
    rgGatherLevel = new QButtonGroup(this);
    const char* const texts[] = { "项", "目", "节", "细目", "项目节", "最底层" };
    for (int i = 0; i < 6; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(texts[i]));
        // The id is the number kept in GatherLevel, so reordering the texts would change the
        // meaning of stored settings. Three per row: id 4 goes to row 1, column 1.
        rgGatherLevel->addButton(radio, i);
        levelLayout->addWidget(radio, i / 3, i % 3);
    }
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("汇总审核最底层次")));
    layout->addWidget(levels);
    layout->addWidget(new QLabel(QStringLiteral("汇总审核规则")));
    layout->addWidget(ruleGroup(QStringLiteral("项目节"), gbXmjCompare, this));
    layout->addWidget(ruleGroup(QStringLiteral("清单"), gbGclCompare, this));
    layout->addStretch();
    return page;
}

// Sets the buttons as well as the stack, so that a call from code, such as the constructor's,
// leaves the same picture as a click.
void TReportAdjustForm::ShowPage(int index)
{
    for (int i = 0; i < m_pageButtons.size(); ++i)
        m_pageButtons[i]->setChecked(i == index);
    jpsReportAdjust->setCurrentIndex(index);
}

// Runs when the user picks a paper; Init sets the labels by itself. A name other than A3, compared
// without regard to case, gets the A4 figures.
void TReportAdjustForm::paperChosen(const QString& name)
{
    const bool a3 = name.compare(QStringLiteral("A3"), Qt::CaseInsensitive) == 0;
    lblWidth->setText(a3 ? QStringLiteral("宽度(W):  29.7") : QStringLiteral("宽度(W):  21"));
    lblHeight->setText(a3 ? QStringLiteral("高度(H):  42") : QStringLiteral("高度(H):  29.7"));
    SetPrinterPaper(name);
}

// Calling it again loads the font copy afresh and so drops font edits that were not saved.
void TReportAdjustForm::Init()
{
    // Paper page: the printers, the paper of the settings (the printer's may
    // have been left on another by a print elsewhere), the margins.
    cbPrinter->clear();
    cbPrinter->addItems(QPrinterInfo::availablePrinterNames());
    // findText gives -1 for a printer that is not in the list, and the box then shows no choice.
    cbPrinter->setCurrentIndex(cbPrinter->findText(ReportPrinter().printerName()));
    // MatchFixedString ignores case, so "a3" finds entry 1. An unknown name gives -1, which leaves
    // the box without a choice and the two labels as they were.
    const int paperIndex = cbPageName->findText(m_config.PaperName, Qt::MatchFixedString);
    cbPageName->setCurrentIndex(paperIndex);
    if (paperIndex >= 0) {
        // Entry 1 is A3 by the order of addItems in buildPaperPage. The labels are set here
        // because setCurrentIndex sends no textActivated.
        const bool a3 = paperIndex == 1;
        lblWidth->setText(a3 ? QStringLiteral("宽度(W):  29.7") : QStringLiteral("宽度(W):  21"));
        lblHeight->setText(a3 ? QStringLiteral("高度(H):  42") : QStringLiteral("高度(H):  29.7"));
    }
    seUpEdge->setValue(m_config.TopMargin);
    seDownEdge->setValue(m_config.BottomMargin);
    seLeftEdge->setValue(m_config.LeftMargin);
    seRightEdge->setValue(m_config.RightMargin);

    // Page page.
    cbFontName->clear();
    // Filling the box changes its text and so runs fontEdited, which writes what the controls
    // happen to show into m_fonts. The reload from the settings further down overwrites that, so
    // it must stay after this line.
    cbFontName->addItems(QFontDatabase::families());
    edtReportCellLine->setText(ndPlainFloatText(m_config.GridLineWidth));
    seBorderLine->setValue(m_config.BorderLineWidth);
    chkRepBorderUnderLine->setChecked(m_config.BorderHorzLines);
    chkRepBorderVerLine->setChecked(m_config.BorderVertLines);
    chkRepCellHorLine->setChecked(m_config.GridHorzLines);
    chkRepCellVerLine->setChecked(m_config.GridVertLines);
    chkAutoRetLine->setChecked(m_config.AutoWrapPrint);
    chkNarrow->setChecked(m_config.NarrowContent);
    for (size_t tile = 0; tile < m_fonts.size(); ++tile)
        m_fonts[tile] = m_config.*kTileFonts[tile];
    SelectFontTile(0);

    // Format page.
    for (QCheckBox* box : { cbShowPriceChange, cbShowBGLCode })
        box->setEnabled(m_tender != nullptr);
    // Without a tender the test stops at the null pointer, and the boxes are unchecked as well as
    // disabled.
    cbShowPriceChange->setChecked(m_tender && m_tender->ShowPriceChange());
    cbShowBGLCode->setChecked(m_tender && m_tender->ShowBGLCode());

    // Gather page.
    if (QAbstractButton* level = rgGatherLevel->button(m_config.GatherLevel))
        level->setChecked(true);
    // A stored rule outside 0 to 2 finds no button, and nothing is checked for it here. The level
    // above works the same way with 0 to 5.
    if (QAbstractButton* rule = gbXmjCompare->button(m_config.XmjRule))
        rule->setChecked(true);
    if (QAbstractButton* rule = gbGclCompare->button(m_config.BillsRule))
        rule->setChecked(true);
}

// Clamps the tile to 0 to 5, marks it in the strip and loads its font into the controls. Edits to
// the former tile are already in m_fonts, as fontEdited stores them when they happen, so nothing
// has to be saved first.
void TReportAdjustForm::SelectFontTile(int tile)
{
    m_fontTile = qBound(0, tile, 5);
    drawFontTiles();
    const TReportFont font = m_fonts[size_t(m_fontTile)];
    // Keeps fontEdited quiet while the controls change one by one. Otherwise a new name would make
    // it store the size still shown for the previous tile, and a font of size 13, which the list
    // lacks, would end up with that size.
    m_showingFont = true;
    // A name that is not in the list goes in as free text, so that fontEdited writes the same name
    // back when only the size or style is edited.
    const int nameIndex = cbFontName->findText(font.Name);
    if (nameIndex >= 0)
        cbFontName->setCurrentIndex(nameIndex);
    else
        cbFontName->setEditText(font.Name);
    // A size outside the list, say 13, gives -1 and an empty box; fontEdited then finds no number
    // and keeps 13.
    cbFontSize->setCurrentIndex(cbFontSize->findText(QString::number(font.Size)));
    sbBold->setChecked(font.Bold);
    sbItalic->setChecked(font.Italic);
    sbUnderline->setChecked(font.Underline);
    m_showingFont = false;
}

// Stores name, size and styles together, whichever of them changed.
void TReportAdjustForm::fontEdited()
{
    if (m_showingFont)
        return;
    TReportFont& font = m_fonts[size_t(m_fontTile)];
    // The box can be empty for a moment while the user retypes the name; the font then keeps its
    // last one.
    const QString name = cbFontName->currentText().trimmed();
    if (!name.isEmpty())
        font.Name = name;
    bool isNumber = false;
    const int size = cbFontSize->currentText().toInt(&isNumber);
    if (isNumber && size > 0)
        font.Size = size;
    font.Bold = sbBold->isChecked();
    font.Italic = sbItalic->isChecked();
    font.Underline = sbUnderline->isChecked();
}

// Paints the whole strip anew, because the mark of the selected tile is part of the picture.
void TReportAdjustForm::drawFontTiles()
{
    QPixmap tiles(imgFontType->size());
    tiles.fill(palette().color(QPalette::Window));
    QPainter painter(&tiles);
    for (int i = 0; i < 6; ++i) {
        // Tile 2 covers x from 158 to 235; column 236 keeps the window colour as the gap before
        // tile 3.
        const QRect tile(i * kTileStep, 0, 78, 25);
        painter.fillRect(tile, palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Mid));
        // The outline drawn by drawRect is one pixel wider and higher than its rectangle, so the
        // rectangle is shrunk to keep the right and bottom edges inside the tile.
        painter.drawRect(tile.adjusted(0, 0, -1, -1));
        QFont font = this->font();
        font.setWeight(i == m_fontTile ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(tile, Qt::AlignCenter, QString::fromUtf8(kTileTexts[i]));
    }
    // The painter must let go of the pixmap before the label takes it.
    painter.end();
    imgFontType->setPixmap(tiles);
}

// Turns a press on the strip into a tile by whole-number division: x = 200 gives 200 / 79 = 2, the
// third tile. A gap column counts to the tile on its left. The press is consumed here; other
// events go on to QDialog.
bool TReportAdjustForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgFontType && event->type() == QEvent::MouseButtonPress) {
        SelectFontTile(int(static_cast<QMouseEvent*>(event)->position().x()) / kTileStep);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The counterpart of Init: a setting added to one has to be added to the other, or it is shown but
// not kept.
void TReportAdjustForm::Save()
{
    m_config.PaperName = cbPageName->currentText();
    m_config.TopMargin = seUpEdge->value();
    m_config.BottomMargin = seDownEdge->value();
    m_config.LeftMargin = seLeftEdge->value();
    m_config.RightMargin = seRightEdge->value();
    bool isNumber = false;
    const double gridWidth = edtReportCellLine->text().trimmed().toDouble(&isNumber);
    m_config.GridLineWidth = isNumber ? gridWidth : 0.75;
    m_config.BorderLineWidth = seBorderLine->value();
    m_config.BorderHorzLines = chkRepBorderUnderLine->isChecked();
    m_config.BorderVertLines = chkRepBorderVerLine->isChecked();
    m_config.GridHorzLines = chkRepCellHorLine->isChecked();
    m_config.GridVertLines = chkRepCellVerLine->isChecked();
    m_config.AutoWrapPrint = chkAutoRetLine->isChecked();
    m_config.NarrowContent = chkNarrow->isChecked();
    for (size_t tile = 0; tile < m_fonts.size(); ++tile)
        m_config.*kTileFonts[tile] = m_fonts[tile];
    // checkedId is -1 when no button is checked. The stored number then stays, so a value without
    // a button survives OK.
    m_config.GatherLevel = rgGatherLevel->checkedId() >= 0 ? rgGatherLevel->checkedId() : m_config.GatherLevel;
    m_config.XmjRule = gbXmjCompare->checkedId() >= 0 ? gbXmjCompare->checkedId() : m_config.XmjRule;
    m_config.BillsRule = gbGclCompare->checkedId() >= 0 ? gbGclCompare->checkedId() : m_config.BillsRule;
    m_config.SaveToIni();
    // Written at once, as the project properties write them.
    if (m_tender) {
        // Only a changed switch is passed on, so confirming without touching them sets nothing in
        // the tender.
        if (m_tender->ShowPriceChange() != cbShowPriceChange->isChecked())
            m_tender->SetShowPriceChange(cbShowPriceChange->isChecked());
        if (m_tender->ShowBGLCode() != cbShowBGLCode->isChecked())
            m_tender->SetShowBGLCode(cbShowBGLCode->isChecked());
    }
}

// The form's controls keep their values after exec has returned, so Save can still read them.
// Unless the dialog is accepted, Save is not reached.
bool ShowReportAdjust(TReportConfig& config, QWidget* parent, TProjProperties* tender)
{
    TReportAdjustForm form(config, parent, tender);
    form.Init();
    if (form.exec() != QDialog::Accepted)
        return false;
    form.Save();
    return true;
}
