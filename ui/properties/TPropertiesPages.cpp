// The pages and sections of the project properties dialog.

#include "controls/kit/small/TMScrollBox.h"
#include "project/tender/TProjectData.h"
#include "ui/properties/TProjectPropertiesForm.h"
#include "ui/properties/TStaffGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Room below the last section, so that its position can be scrolled to the top.
constexpr int kLastSectionHeight = 420;

// Relies on the item order makeSection builds: item 0 is the title label, item 1 the grid, item 2
// the stretch. The cast is unchecked, so anything inserted before the grid would break every
// section filler.
QGridLayout* sectionGrid(QWidget* section)
{
    return static_cast<QGridLayout*>(section->layout()->itemAt(1)->layout());
}

// Made without a parent. The grid it is added to already belongs to a section widget, so adding it
// there hands over ownership.
QLabel* label(const QString& text)
{
    return new QLabel(text);
}

// The range also applies to values set from code: QSpinBox clamps them, so with upDown(0, 4) a
// setValue(6) shows 4.
QSpinBox* upDown(int minimum, int maximum)
{
    auto* box = new QSpinBox;
    box->setRange(minimum, maximum);
    box->setFixedWidth(60);
    return box;
}

// Only the alignment is set here. There is no validator, so the edit accepts any text and the code
// reading it has to cope with that.
QLineEdit* moneyEdit()
{
    auto* edit = new QLineEdit;
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

QDateEdit* datePicker()
{
    auto* picker = new QDateEdit;
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    picker->setFixedWidth(120);
    return picker;
}

} // namespace

// Builds the button bar first and then the scrolled column of sections. m_sectionButtons must
// exist before this runs, because the buttons are registered in it.
QWidget* TProjectPropertiesForm::makeBasicPage()
{
    auto* page = new QWidget;
    auto* bar = new QVBoxLayout;
    bar->setSpacing(2);
    for (int i = 0; i < kPropertiesSectionCount; ++i) {
        const auto section = static_cast<TPropertiesSection>(i);
        auto* button = new QToolButton(page);
        button->setText(SectionCaption(section));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFixedSize(80, 26);
        // The group id equals the enum value, so a section can be cast to a button id and a
        // checked id back to a section.
        m_sectionButtons->addButton(button, i);
        bar->addWidget(button);
        // clicked comes from a user's press or click(), not from setChecked(). Marking a button
        // from code while the page scrolls therefore does not start another scroll.
        connect(button, &QToolButton::clicked, this, [this, section] { ScrollToSection(section); });
    }
    bar->addStretch();

    m_sbBasic = new TMScrollBox(page);
    m_sbBasic->setObjectName(QStringLiteral("sbBasic"));
    m_sbBasic->setWidgetResizable(true);
    m_sbBasic->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_basicContent = new QWidget;
    auto* sections = new QVBoxLayout(m_basicContent);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);
    // Sections follow one another in enum order with no margins or spacing, so the top of each is
    // the sum of the heights above it. Any gap added here would shift the sections away from what
    // SectionPosition reports.
    for (int i = 0; i < kPropertiesSectionCount; ++i)
        sections->addWidget(makeSection(static_cast<TPropertiesSection>(i)));
    m_sbBasic->setWidget(m_basicContent);
    m_sbBasic->verticalScrollBar()->setSingleStep(20);
    m_sbBasic->OnVScroll = [this](TMScrollBox*) { scrolled(); };
    // In a Qt scroll area the viewport, not the area itself, is the widget that receives wheel and
    // mouse events, so the filter has to sit there.
    m_sbBasic->viewport()->installEventFilter(this);

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_sbBasic, 1);
    return page;
}

// Creates the frame shared by all sections, a title over a four-column grid, and then lets the
// matching filler put its controls into that grid. The title, grid and stretch must be in place
// before the filler runs, since sectionGrid finds the grid by its position.
QWidget* TProjectPropertiesForm::makeSection(TPropertiesSection section)
{
    const int index = static_cast<int>(section);
    // The height is the distance to the next section's position, which makes the stacked tops
    // agree with SectionPosition. If one section starts at 100 and the next at 340, this one is
    // 240 high. The last has no successor and takes kLastSectionHeight.
    const int height = index + 1 < kPropertiesSectionCount
        ? SectionPosition(static_cast<TPropertiesSection>(index + 1)) - SectionPosition(section)
        : kLastSectionHeight;
    auto* widget = new QWidget;
    widget->setFixedHeight(height);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* title = new QLabel(SectionCaption(section), widget);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("border-bottom: 1px solid palette(mid);"));
    layout->addWidget(title);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    // Columns 0 and 2 hold captions and keep their natural width; the fields in columns 1 and 3
    // share the remaining space equally.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    // Takes up the unused part of the fixed height, so the rows stay together under the title
    // instead of spreading out.
    layout->addStretch();
    switch (section) {
    case TPropertiesSection::Contract:
        fillContractSection(widget);
        break;
    case TPropertiesSection::Road:
        fillRoadSection(widget);
        break;
    case TPropertiesSection::Payment:
        fillPaymentSection(widget);
        break;
    case TPropertiesSection::Security:
        fillSecuritySection(widget);
        break;
    case TPropertiesSection::Digits:
        fillDigitsSection(widget);
        break;
    case TPropertiesSection::Dates:
        fillDatesSection(widget);
        break;
    }
    return widget;
}

// Creates the edit for one text property and records it under its key in m_textFields, in order of
// creation. The object name is "edt" plus the key, for example "edtDealName". Keys are not checked
// for duplicates, so each call needs its own; the caller must also place the edit in a layout.
QLineEdit* TProjectPropertiesForm::addTextField(const QString& key)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("edt") + key);
    m_textFields.append({ key, edit });
    return edit;
}

// Lays out four single-line properties in rows 0 to 3, then five parties of three rows each in
// rows 4 to 18. The row counter moves on with the last widget of a row, so a caption and its field
// share the same number.
void TProjectPropertiesForm::fillContractSection(QWidget* section)
{
    QGridLayout* grid = sectionGrid(section);
    const std::pair<const char*, const char*> heads[] = {
        { "建设项目名称：", "ProjectName" },
        { "合同名称：", "DealName" },
        { "合同编号：", "DealIndex" },
        { "合同类别：", "DealType" },
    };
    int row = 0;
    for (const auto& [caption, key] : heads) {
        grid->addWidget(label(QString::fromUtf8(caption)), row, 0);
        grid->addWidget(addTextField(QString::fromLatin1(key)), row++, 1, 1, 3);
    }
    // The part before the bar starts the property key and the part after it ends it. "C|_2" gives
    // "CName_2", "CLegal_2" and "CDate_2"; "B" has no bar, so the suffix is empty and the keys are
    // "BName", "BLegal" and "BDate".
    const std::pair<const char*, const char*> parties[] = {
        { "建设单位：", "B" },
        { "承包单位1：", "C" },
        { "承包单位2：", "C|_2" },
        { "监理单位1：", "S" },
        { "监理单位2：", "S|_2" },
    };
    for (const auto& [caption, prefix] : parties) {
        const QStringList parts = QString::fromLatin1(prefix).split(QLatin1Char('|'));
        const QString suffix = parts.value(1);
        auto key = [&](const char* name) { return parts[0] + QLatin1String(name) + suffix; };
        auto* party = label(QString::fromUtf8(caption));
        QFont bold = party->font();
        bold.setBold(true);
        party->setFont(bold);
        grid->addWidget(party, row++, 0, 1, 4);
        grid->addWidget(label(QStringLiteral("单位名称：")), row, 0);
        grid->addWidget(addTextField(key("Name")), row++, 1, 1, 3);
        grid->addWidget(label(QStringLiteral("法人代表：")), row, 0);
        grid->addWidget(addTextField(key("Legal")), row, 1);
        grid->addWidget(label(QStringLiteral("签订日期：")), row, 2);
        grid->addWidget(addTextField(key("Date")), row++, 3);
    }
}

// Only the period and the two pegs go through addTextField. Level, length and lane count are held
// in members of their own and are not in m_textFields, so a loop over that list does not reach
// them.
void TProjectPropertiesForm::fillRoadSection(QWidget* section)
{
    QGridLayout* grid = sectionGrid(section);
    m_cbLoadLevel = new QComboBox;
    // The order fixes the item indexes, from 0 for "高速公路" to 4 for "四级公路". Reordering the list
    // changes what an index means.
    m_cbLoadLevel->addItems({ QStringLiteral("高速公路"), QStringLiteral("一级公路"), QStringLiteral("二级公路"),
        QStringLiteral("三级公路"), QStringLiteral("四级公路") });
    m_edtLoadLength = new QLineEdit;
    m_edtLaneCount = new QLineEdit;
    grid->addWidget(label(QStringLiteral("公路等级：")), 0, 0);
    grid->addWidget(m_cbLoadLevel, 0, 1);
    grid->addWidget(label(QStringLiteral("合同工期：")), 0, 2);
    grid->addWidget(addTextField(QStringLiteral("DealPhase")), 0, 3);
    grid->addWidget(label(QStringLiteral("起点桩号：")), 1, 0);
    grid->addWidget(addTextField(QStringLiteral("StartPeg")), 1, 1);
    grid->addWidget(label(QStringLiteral("终点桩号：")), 1, 2);
    grid->addWidget(addTextField(QStringLiteral("EndPeg")), 1, 3);
    grid->addWidget(label(QStringLiteral("长度（km）：")), 2, 0);
    grid->addWidget(m_edtLoadLength, 2, 1);
    grid->addWidget(label(QStringLiteral("车道数：")), 2, 2);
    grid->addWidget(m_edtLaneCount, 2, 3);
}

void TProjectPropertiesForm::fillPaymentSection(QWidget* section)
{
    QGridLayout* grid = sectionGrid(section);
    m_edtContractPrice = moneyEdit();
    m_edtStartedSubsist = moneyEdit();
    m_edtMaterialSubsist = moneyEdit();
    m_seSubsistStart = upDown(0, 50);
    m_seSubsistStart->setAlignment(Qt::AlignRight);
    // The table holds plain QWidget pointers so that one loop can place the three money edits and
    // the spin box alike, and put the event filter on each.
    const std::pair<const char*, QWidget*> rows[] = {
        { "签约合同价：", m_edtContractPrice },
        { "签约开工预付款：", m_edtStartedSubsist },
        { "签约材料预付款：", m_edtMaterialSubsist },
        { "扣回开工预付款的起扣期数：", m_seSubsistStart },
    };
    int row = 0;
    for (const auto& [caption, field] : rows) {
        grid->addWidget(label(QString::fromUtf8(caption)), row, 0);
        grid->addWidget(field, row++, 1, 1, 3, Qt::AlignLeft);
        field->installEventFilter(this);
    }
    for (QLineEdit* edit : { m_edtContractPrice, m_edtStartedSubsist, m_edtMaterialSubsist })
        edit->setFixedWidth(200);
    // A spin box contains its own line edit, and mouse events over the text go to that child
    // rather than to the box. Both need the filter for the form to see them.
    m_seSubsistStart->findChild<QLineEdit*>()->installEventFilter(this);
}

// Builds one password edit and its red mark; field is 0 for the current, 1 for the new and 2 for
// the confirming password. It indexes m_passwordMarks without a bounds check, so it must stay
// below 3. The edit is returned and the mark only stored, and the caller has to place both.
QLineEdit* TProjectPropertiesForm::addPasswordField(int field)
{
    auto* edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(16);
    edit->setFixedWidth(160);
    // The validator rejects typed characters that could not lead to a match of the pattern. The
    // edit is its parent and deletes it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(UnlockPasswordPattern()), edit));
    edit->installEventFilter(this);
    auto* mark = new QLabel(QStringLiteral("✘"));
    mark->setStyleSheet(QStringLiteral("color: red;"));
    // An explicit hide() survives being placed in a layout: showing the dialog leaves the mark
    // hidden until code shows it.
    mark->hide();
    m_passwordMarks[static_cast<std::size_t>(field)] = mark;
    return edit;
}

// The three fields must be created before the loop, because addPasswordField also creates the
// marks that the loop places beside them.
void TProjectPropertiesForm::fillSecuritySection(QWidget* section)
{
    QGridLayout* grid = sectionGrid(section);
    grid->addWidget(label(QStringLiteral("解锁节点密码：")), 0, 0, 1, 4);
    m_edtCurrentPassword = addPasswordField(0);
    m_edtNewPassword = addPasswordField(1);
    m_edtConfirmPassword = addPasswordField(2);
    m_edtCurrentPassword->setObjectName(QStringLiteral("edtCurrentPassword"));
    m_edtNewPassword->setObjectName(QStringLiteral("edtNewPassword"));
    m_edtConfirmPassword->setObjectName(QStringLiteral("edtConfirmPassword"));
    const std::pair<const char*, QLineEdit*> rows[] = {
        { "当前密码： ", m_edtCurrentPassword },
        { "新密码： ", m_edtNewPassword },
        { "确认新密码： ", m_edtConfirmPassword },
    };
    for (int i = 0; i < 3; ++i) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* caption = label(QString::fromUtf8(rows[i].first));
        caption->setFixedWidth(90);
        line->addWidget(caption);
        line->addWidget(rows[i].second);
        line->addWidget(m_passwordMarks[static_cast<std::size_t>(i)]);
        line->addStretch();
        grid->addWidget(row, i + 1, 0, 1, 4);
        // Caption, field and mark of the current password sit in one widget, so the whole row can
        // be shown or hidden in one call.
        if (i == 0)
            m_pnlCurrentPassword = row;
    }
    m_lblPasswordHint = new QLabel;
    m_lblPasswordHint->setStyleSheet(QStringLiteral("color: red;"));
    grid->addWidget(m_lblPasswordHint, 4, 0, 1, 4);
}

// Each spin box has its own upper limit: 6 for quantities, 4 for amounts, 5 for unit prices and 4
// for the separate contract payment amount. A new limit has to be set here, as the boxes clamp
// anything beyond it.
void TProjectPropertiesForm::fillDigitsSection(QWidget* section)
{
    QGridLayout* grid = sectionGrid(section);
    m_seQuantityDigit = upDown(0, 6);
    m_seTotalPriceDigit = upDown(0, 4);
    m_sePriceDigit = upDown(0, 5);
    m_cbDealPayAlone = new QCheckBox(QStringLiteral("合同支付单独设置"));
    m_seDealPayDigit = upDown(0, 4);
    grid->addWidget(label(QStringLiteral("保留小数位数：")), 0, 0, 1, 4);
    grid->addWidget(label(QStringLiteral("数量：")), 1, 0);
    grid->addWidget(m_seQuantityDigit, 1, 1, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("金额：")), 2, 0);
    grid->addWidget(m_seTotalPriceDigit, 2, 1, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("单价：")), 3, 0);
    grid->addWidget(m_sePriceDigit, 3, 1, Qt::AlignLeft);
    grid->addWidget(m_cbDealPayAlone, 4, 0, 1, 4);
    grid->addWidget(label(QStringLiteral("金额：")), 5, 0);
    grid->addWidget(m_seDealPayDigit, 5, 1, Qt::AlignLeft);
    // Bound to clicked rather than toggled, so setting the box from code does not run the handler.
    // Code that does so must apply any dependent state itself.
    connect(m_cbDealPayAlone, &QCheckBox::clicked, this, [this] { dealPayAloneClicked(); });
}

void TProjectPropertiesForm::fillDatesSection(QWidget* section)
{
    QGridLayout* grid = sectionGrid(section);
    m_deBaseline = datePicker();
    m_deDeadline = datePicker();
    grid->addWidget(label(QStringLiteral("起始日期：")), 0, 0);
    grid->addWidget(m_deBaseline, 0, 1, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("截止日期：")), 1, 0);
    grid->addWidget(m_deDeadline, 1, 1, Qt::AlignLeft);
    m_lblDateHint = new QLabel(DeadlineBeforeBaselineHint());
    m_lblDateHint->setStyleSheet(QStringLiteral("color: red;"));
    m_lblDateHint->hide();
    grid->addWidget(m_lblDateHint, 2, 0, 1, 4);
    // dateChanged also fires when code sets a different date, so the hint follows both loading and
    // typing. The label is created before these connections because the handler works on it.
    connect(m_deBaseline, &QDateEdit::dateChanged, this, [this] { updateDateHint(); });
    connect(m_deDeadline, &QDateEdit::dateChanged, this, [this] { updateDateHint(); });
}

// The grid itself serves as the page and fills its rows in its constructor. It keeps a reference
// to the staff data, which must outlive it. Its edits go straight into the records, so they do not
// wait for OK.
QWidget* TProjectPropertiesForm::makeStaffPage()
{
    m_staffGrid = new TStaffGrid(m_tender.StaffData());
    return m_staffGrid;
}

QWidget* TProjectPropertiesForm::makeDisplayPage()
{
    auto* page = new QWidget;
    // Creates a check box, lists it in m_switches under its key and returns it for callers that
    // connect to it. A null hint means no tooltip. An empty caption is used where the group box
    // title already names the switch.
    auto addSwitch = [this](QLayout* layout, const char* key, const char* caption, const char* hint = nullptr) {
        auto* box = new QCheckBox(QString::fromUtf8(caption));
        box->setObjectName(QStringLiteral("cb") + QLatin1String(key));
        if (hint)
            box->setToolTip(QString::fromUtf8(hint));
        m_switches.append({ QString::fromLatin1(key), box });
        layout->addWidget(box);
        return box;
    };
    auto* project = new QGroupBox(QStringLiteral("项目显示"), page);
    auto* projectLayout = new QHBoxLayout(project);
    addSwitch(projectLayout, "ShowAlias", "别名", "控制别名列显示");
    addSwitch(projectLayout, "ShowBGLCode", "变更令", "控制变更令列显示");
    addSwitch(projectLayout, "ShowDesignQuantity", "设计数量", "控制设计数量列显示");
    addSwitch(projectLayout, "ShowApprovalCode", "批复编号", "控制批复编号列显示");
    projectLayout->addStretch();

    auto* shading = new QGroupBox(QStringLiteral("报表底纹"), page);
    auto* shadingLayout = new QHBoxLayout(shading);
    QCheckBox* shadingBox = addSwitch(shadingLayout, "ShowReportShading", "");
    m_edtReportShading = new QLineEdit;
    shadingLayout->addWidget(m_edtReportShading, 1);

    auto* showState = new QGroupBox(QStringLiteral("报表显示审批状态"), page);
    auto* stateLayout = new QHBoxLayout(showState);
    QCheckBox* stateBox = addSwitch(stateLayout, "ReportShowState", "");
    m_edtReportShowStateText = new QLineEdit;
    m_edtReportShowStateText->setMaxLength(20);
    stateLayout->addWidget(m_edtReportShowStateText, 1);
    QCheckBox* withoutReply = addSwitch(stateLayout, "ReportShowStateWithoutReply", "批复状态不显示");

    auto* overRange = new QGroupBox(QStringLiteral("超计功能"), page);
    auto* overRangeLayout = new QHBoxLayout(overRange);
    addSwitch(overRangeLayout, "ShowOverRange", "底色标红提示");
    overRangeLayout->addStretch();

    connect(shadingBox, &QCheckBox::clicked, this, [this] { updateDisplayEnabling(); });
    // Turning the state display on also checks withoutReply; turning it off leaves that box as it
    // was. The enabling is refreshed last, so it sees the final state of both boxes.
    connect(stateBox, &QCheckBox::clicked, this, [this, withoutReply](bool checked) {
        if (checked)
            withoutReply->setChecked(true);
        updateDisplayEnabling();
    });

    auto* layout = new QVBoxLayout(page);
    // The casts give the braced list a single element type; with QGroupBox pointers left as they
    // are, a later group of another widget class would not fit the list.
    for (QWidget* group : { static_cast<QWidget*>(project), static_cast<QWidget*>(shading),
             static_cast<QWidget*>(showState), static_cast<QWidget*>(overRange) })
        layout->addWidget(group);
    layout->addStretch();
    return page;
}
