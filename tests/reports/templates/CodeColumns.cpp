/*
 * Finds the columns of a form that print codes and compares their texts with the codes the caller
 * collected from the program's pages. A template document can be searched for a code head before
 * any layout; the other checks walk the flow objects of a laid-out report and match each to a head
 * by horizontal position. Rows are tied together by index: a cell belongs to the bill whose B_Code
 * stands at the same row.
 */
#include "tests/reports/templates/CodeColumns.h"

#include "printcom/template/TPrintCom.h"

#include <QRegularExpression>
#include <algorithm>

namespace
{

const QString kWorkItemHead = QStringLiteral("项目节编号");

// The heads of the columns that print a code of the ledger, of a change
// order, of a certificate or of a material.
bool isCodeHead(const QString& head)
{
    static const QStringList heads { kWorkItemHead, QStringLiteral("子目号"), QStringLiteral("清单编号"),
        QStringLiteral("编号"), QStringLiteral("计量编号") };
    return heads.contains(head);
}

// The code head a flow object stands under (of any layer); empty for none.
QString codeHeadOver(const TTemplateLists& lists, const TContentRec& object)
{
    // A non-empty result thus implies a bound field, which the loops below rely on when they
    // dereference Field.
    if (!object.Column || !object.Field)
        return {};
    // A head counts when it spans the whole column, with 0.01 of slack for rounding: one from 10
    // to 40 covers a column from 20 to 30. Heads that name no code are passed over, so a code head
    // in another layer is still found.
    for (const auto& head : lists.ColumnHeads)
        if (head->Pos.LeftPercent <= object.Column->Pos.LeftPercent + 0.01
            && head->Pos.RightPercent >= object.Column->Pos.RightPercent - 0.01 && isCodeHead(head->Content))
            return head->Content;
    return {};
}

QString textAt(const TFieldRec* field, int row)
{
    // A missing field or a row past its values reads as blank, so fields of different lengths can
    // be read by one row index.
    return field && row < field->ValueCount && row < field->Values.size() ? field->Values.at(row).toString().trimmed()
                                                                          : QString();
}

} // namespace

QStringList ForeignCodes(const TPrintCom& report, const ShownCodes& shown)
{
    // Only the bare caption matches; "第200章 路基" would have to be among the shown codes.
    static const QRegularExpression chapterCaption(QStringLiteral("^第?[1-9]00章$"));
    const TFieldRec* bCodes = report.FindFieldByName(QStringLiteral("B_Code"));
    QStringList foreign;
    const auto note = [&foreign](const QString& entry) {
        if (!foreign.contains(entry))
            foreign << entry;
    };
    const TTemplateLists& lists = report.Lists();
    for (const auto& object : lists.FlowObjects) {
        const QString head = codeHeadOver(lists, *object);
        if (head.isEmpty())
            continue;
        for (int row = 0; row < object->Field->ValueCount; ++row) {
            const QString text = textAt(object->Field, row);
            if (text.isEmpty() || chapterCaption.match(text).hasMatch())
                continue;
            if (!shown.Codes.contains(text)) {
                note(head + QStringLiteral(": ") + text);
                continue;
            }
            const QString bCode = textAt(bCodes, row);
            // A column bound to B_Code itself holds the bill's own code, so it is not compared
            // with work items; nor is a row whose bill has no entry in WorkItemsOfBill.
            if (head == kWorkItemHead && object->Field != bCodes && shown.WorkItemsOfBill.contains(bCode)
                && !shown.WorkItemsOfBill.value(bCode).contains(text))
                note(head + QStringLiteral(": ") + text + QStringLiteral(" on the row of ") + bCode);
        }
    }
    return foreign;
}

QStringList WorkItemCodesOfBill(const TPrintCom& report, const QString& bCode)
{
    const TFieldRec* bCodes = report.FindFieldByName(QStringLiteral("B_Code"));
    QStringList texts;
    const TTemplateLists& lists = report.Lists();
    for (const auto& object : lists.FlowObjects) {
        if (codeHeadOver(lists, *object) != kWorkItemHead)
            continue;
        // Blank cells are kept, so an empty list means no row of the bill was found, not that its
        // code was left blank.
        for (int row = 0; row < object->Field->ValueCount; ++row)
            if (textAt(bCodes, row) == bCode)
                texts << textAt(object->Field, row);
    }
    return texts;
}

bool HasCodeHead(const QString& document)
{
    static const QRegularExpression head(QStringLiteral("<栏头信息 内容=\"[^\"]*\\[内容\\^([^\\]]*)\\]"));
    for (const QRegularExpressionMatch& match : head.globalMatch(document))
        if (isCodeHead(match.captured(1)))
            return true;
    return false;
}

bool HasCodeColumn(const TPrintCom& report)
{
    const TTemplateLists& lists = report.Lists();
    return std::any_of(lists.FlowObjects.begin(), lists.FlowObjects.end(),
        [&](const auto& object) { return !codeHeadOver(lists, *object).isEmpty(); });
}
