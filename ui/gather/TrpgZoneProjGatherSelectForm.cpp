/*
 * Adds a period range to the tender selection and judges both together. Each tick and each change
 * of an edit ends in validate, which sets m_state, the hint and the red marks; btnOkClick only
 * acts on that state. The end edit follows the ticks as long as m_endFollowsTicks is set, so
 * followTicks has to run before validate. The texts of the two edits are the only store of the
 * range, with -1 standing for an edit without a number.
 */
#include "ui/gather/TrpgZoneProjGatherSelectForm.h"

#include "platform/UserInteraction.h"
#include "ui/gather/TProjGatherSelectFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <tuple>
#include <utility>

namespace
{

constexpr int kMaxPhase = 50;
const QString kEndBeforeBegin = QStringLiteral("截止期应大于起始期。");
const QString kNoTender = QStringLiteral("请勾选汇总项目。");

QLabel* label(const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* item = new QLabel(text, parent);
    item->setGeometry(geometry);
    return item;
}

} // namespace

TrpgZoneProjGatherSelectForm::TrpgZoneProjGatherSelectForm(
    std::vector<TGatherListRow> rows, const TGatherSelection& selection, QWidget* parent)
    : QDialog(parent)
    , m_frame(new TProjGatherSelectFrame(this))
    , m_leBegin(new QLineEdit(this))
    , m_leEnd(new QLineEdit(this))
    , m_lblPhaseHint(new QLabel(QStringLiteral("错误提示"), this))
    , m_btnOk(new QPushButton(QStringLiteral("确 定"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("取 消"), this))
{
    setWindowTitle(QStringLiteral("选择区间汇总项目"));
    setFixedSize(827, 529);
    m_frame->setObjectName(QStringLiteral("pnlTop"));
    m_frame->setGeometry(0, 0, 827, 450);
    label(QStringLiteral("汇总区间：汇总自 "), this, QRect(12, 462, 110, 22));
    m_leBegin->setObjectName(QStringLiteral("leBeginPhaseIndex"));
    m_leBegin->setGeometry(122, 462, 40, 22);
    label(QStringLiteral(" 至 "), this, QRect(164, 462, 24, 22));
    m_leEnd->setObjectName(QStringLiteral("leEndPhaseIndex"));
    m_leEnd->setGeometry(190, 462, 40, 22);
    label(QStringLiteral("期数据"), this, QRect(234, 462, 50, 22))->setObjectName(QStringLiteral("lblPhase"));
    m_lblPhaseHint->setObjectName(QStringLiteral("lblPhaseHint"));
    m_lblPhaseHint->setGeometry(300, 462, 500, 22);
    m_lblPhaseHint->setStyleSheet(QStringLiteral("color: red"));
    m_lblPhaseHint->setVisible(false);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setGeometry(640, 494, 80, 26);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setGeometry(735, 494, 80, 26);

    for (QLineEdit* edit : { m_leBegin, m_leEnd }) {
        // The validator lets only digits through, and also an empty text; the upper limit is left
        // to keepInRange.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            // Comes first, so that validate judges the corrected text. Clearing the edit sends
            // textChanged again, and the nested call finds an empty text and stops there.
            keepInRange(*edit);
            validate();
        });
        connect(edit, &QLineEdit::returnPressed, this, [this] { btnOkClick(); });
    }
    // A zone gather has no special types, so the result grid shows names only.
    m_frame->Load(std::move(rows), std::nullopt, selection.Tenders);
    m_frame->OnChange = [this] {
        followTicks();
        // Needed even after followTicks: an unchanged end text sends no textChanged, yet the
        // ticked tenders differ.
        validate();
    };
    // A range chosen before comes back as it was. The first time the range
    // runs from period 1 to the latest period of the tenders ticked, which is
    // what a user gathering "so far" expects; the end follows the ticks until
    // the user types one.
    m_endFollowsTicks = selection.EndPhase < 1;
    if (m_endFollowsTicks)
        SetPhases(1, -1);
    else
        SetPhases(selection.BeginPhase, selection.EndPhase);
    // Unlike textChanged, textEdited is not sent for setText, so followTicks and SetPhases do not
    // switch the following off.
    connect(m_leEnd, &QLineEdit::textEdited, this, [this] { m_endFollowsTicks = false; });
    followTicks();
    validate();
    connect(m_btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TrpgZoneProjGatherSelectForm::numberOf(const QLineEdit& edit)
{
    bool ok = false;
    const int value = edit.text().toInt(&ok);
    return ok ? value : -1;
}

int TrpgZoneProjGatherSelectForm::BeginPhase() const
{
    return numberOf(*m_leBegin);
}

int TrpgZoneProjGatherSelectForm::EndPhase() const
{
    return numberOf(*m_leEnd);
}

void TrpgZoneProjGatherSelectForm::keepInRange(QLineEdit& edit)
{
    const int value = numberOf(edit);
    // Typing 51 empties the edit, and so does a number too long for an int, which numberOf turns
    // into -1. A 0 is kept here; validate refuses it.
    if (!edit.text().isEmpty() && (value < 0 || value > kMaxPhase))
        edit.clear();
}

void TrpgZoneProjGatherSelectForm::SetPhases(int begin, int end)
{
    // Numbers outside 0 to 50 become an empty edit.
    const auto text = [](int value) { return value >= 0 && value <= kMaxPhase ? QString::number(value) : QString(); };
    m_leBegin->setText(text(begin));
    m_leEnd->setText(text(end));
}

void TrpgZoneProjGatherSelectForm::followTicks()
{
    if (!m_endFollowsTicks)
        return;
    // With tenders of 7 and 12 periods ticked the end becomes 12. More than 50 is cut to 50, as
    // keepInRange would otherwise empty the edit; without any period the edit is cleared.
    const int latest = std::min(m_frame->Model().LatestPhase(), kMaxPhase);
    m_leEnd->setText(latest > 0 ? QString::number(latest) : QString());
}

// Why the range gathers nothing of a ticked tender, as the hint shows it,
// and what the user can do, which the warning at OK adds; an empty reason
// when the range holds a period of each of them.
std::pair<QString, QString> TrpgZoneProjGatherSelectForm::periodRefusal() const
{
    // The tenders are checked before the edits, so a tender that cannot be gathered is named even
    // while an edit is empty. An empty begin (-1) or 0 counts as 1 in that check, which still
    // finds tenders without a period.
    const int begin = BeginPhase();
    const int end = EndPhase();
    // A tender whose last period lies before the begin would print figures
    // of a period outside the range.
    if (const TGatherListRow* tender = m_frame->Model().FirstEndingBefore(std::max(begin, 1))) {
        // Only the advice differs: no range can help a tender without periods, while one with too
        // few may fit an earlier begin.
        if (tender->row.PhaseCount < 1)
            return { QStringLiteral("标段“%1”还没有计量期。").arg(tender->row.Name),
                QStringLiteral("请取消勾选该标段。") };
        return { QStringLiteral("标段“%1”只有%2期，汇总区间中没有它的计量期。")
                     .arg(tender->row.Name)
                     .arg(tender->row.PhaseCount),
            QStringLiteral("请调整汇总区间或取消勾选该标段。") };
    }
    if (begin < 0 || end < 0)
        return { QStringLiteral("请填写汇总区间的起始期和截止期。"), QString() };
    if (begin < 1)
        return { QStringLiteral("汇总区间从第1期算起，起始期至少为1。"), QString() };
    return {};
}

void TrpgZoneProjGatherSelectForm::validate()
{
    const int begin = BeginPhase();
    const int end = EndPhase();
    // Worked out only with a tender ticked; otherwise both texts are emptied, so none remains from
    // an earlier check.
    std::tie(m_refusal, m_advice) = m_frame->ResultRowCount() > 0 ? periodRefusal() : std::pair<QString, QString>();
    if (m_frame->ResultRowCount() == 0) {
        m_frame->ClearRed();
        m_state = NoTender;
    } else if (!m_refusal.isEmpty()) {
        // The marks need a usable end. They are set even though the range is refused, so the user
        // sees at once who falls short of it.
        if (end >= 1)
            m_frame->MarkRed(end);
        else
            m_frame->ClearRed();
        m_state = NoPeriod;
    } else if (end < begin) {
        // An equal begin and end pass: 5 to 5 gathers a single period.
        m_state = EndBeforeBegin;
    } else {
        // MarkRed returns true when nothing was marked. With end 10 and tenders of 12 and 8
        // periods, the second turns red and the state is TendersShort.
        m_state = m_frame->MarkRed(end) ? Valid : TendersShort;
    }
    // The hint speaks of the range; the tick is asked for at OK.
    m_lblPhaseHint->setVisible(m_state != Valid && m_state != NoTender);
    if (m_state == EndBeforeBegin)
        m_lblPhaseHint->setText(kEndBeforeBegin);
    else if (m_state == TendersShort)
        m_lblPhaseHint->setText(QStringLiteral("标记为红色的标段，未达第") + m_leEnd->text() + QStringLiteral("期"));
    else if (m_state == NoPeriod)
        m_lblPhaseHint->setText(m_refusal);
    // The tooltip shows the whole text where a long tender name does not fit the label.
    m_lblPhaseHint->setToolTip(m_lblPhaseHint->text());
}

bool TrpgZoneProjGatherSelectForm::btnOkClick()
{
    // The state is up to date here because every tick and every edit has run validate.
    switch (m_state) {
    case NoTender:
        ShowWarning(kNoTender);
        return false;
    case NoPeriod:
        // The advice is empty when the range itself is at fault; the reason then stands alone.
        ShowWarning(m_refusal + m_advice);
        return false;
    case EndBeforeBegin:
        ShowWarning(kEndBeforeBegin);
        return false;
    case TendersShort:
        // The only state that leaves the choice to the user: yes goes on to accept, no keeps the
        // dialog open.
        if (!ShowConfirm(QStringLiteral("部分选中标段未达第") + m_leEnd->text() + QStringLiteral("期，是否继续汇总？")))
            return false;
        break;
    case Valid:
        break;
    }
    accept();
    return true;
}

QList<TGatherProjInfo> TrpgZoneProjGatherSelectForm::Selection() const
{
    return m_frame->ReadSelection();
}
