/*
 * Decides whether a command on a row of the bills tree may go ahead, and words the reason when it
 * may not. The refusal functions test for a read-only view before the rules of the command, and
 * return the broken rule together with the row acted on (subject) and the row that stands in the
 * way (kept). An empty refusal means that no rule tested here objects. TBillsRefusal::Message
 * turns the result into text later, reading both rows again, so it has to be called while they
 * still exist. Nothing here changes the tree.
 */
#include "project/records/BillsChangeGate.h"

#include "dataset/TndValue.h"
#include "project/records/LedgerTemplateItems.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace
{

// A null node and a node of another type both give nullptr, so measured, recordOf and
// BillsKeptByLock need no null check of their own.
const TBillsIDTreeNode* asBills(const TndIDTreeNode* node)
{
    return dynamic_cast<const TBillsIDTreeNode*>(node);
}

const TBillsIDTree* billsTreeOf(const TndIDTreeNode* node)
{
    return node ? dynamic_cast<const TBillsIDTree*>(node->Tree()) : nullptr;
}

bool measured(const TndIDTreeNode* node)
{
    const TBillsIDTreeNode* bills = asBills(node);
    return bills && bills->HasMeasured();
}

// Without a separate row in the way, the subject is its own kept row; the messages compare the two
// to choose their wording.
TBillsRefusal refusal(TBillsRule rule, TBillsChange change, const TndIDTreeNode* subject, const TndIDTreeNode* kept)
{
    return { rule, change, subject, kept ? kept : subject };
}

// The first row of the node's branch (the node itself first) that a lock
// keeps; nullptr when none.
const TndIDTreeNode* lockedInBranch(const TndIDTreeNode* node)
{
    // Whether locks hold is a matter of the whole tree, so one test can spare the scan of the
    // branch.
    if (!node || !BillsLocksHold(node))
        return nullptr;
    const TndIDTree* tree = node->Tree();
    // Descendants directly follow their node in flat order: a node at position 10 with 3
    // descendants covers 10 to 13.
    const int last = node->FlatIndex() + node->GetDescendantCount();
    for (int position = node->FlatIndex(); position <= last; ++position) {
        const TndIDTreeNode* row = tree->GetItem(position);
        if (BillsKeptByLock(row))
            return row;
    }
    return nullptr;
}

// A row that would move with a command: locked anywhere in its branch.
TBillsRefusal moveAlong(TBillsChange change, const TndIDTreeNode* subject, const TndIDTreeNode* moved)
{
    // A null row, such as the missing sibling at either end, has no locked row and gives no
    // refusal.
    if (const TndIDTreeNode* locked = lockedInBranch(moved))
        return refusal(TBillsRule::Locked, change, subject, locked);
    return {};
}

// The material adjustment's own row: its amount comes from the materials
// page, which a parent's sum would replace.
bool materialAdjustment(const TndIDTreeNode* node)
{
    return node && BillsTakesNoRowsBelow(node->ID());
}

// A leaf that would become a parent of the command's row. A parent's
// figures are its children's sums, so only a leaf with figures of its own
// loses something: a locked leaf without any (an unused item of the
// template, a claim or daywork heading before its first bill) takes rows.
TBillsRefusal becomesParent(TBillsChange change, const TndIDTreeNode* subject, const TndIDTreeNode* parent)
{
    // Tested before the check for children, so this row is refused even if it already has some.
    if (materialAdjustment(parent))
        return refusal(TBillsRule::MaterialAdjustment, change, subject, parent);
    // No parent means a new top-level row, and a row that already has children holds only their
    // sums; neither loses figures.
    if (!parent || parent->GetHasChildren())
        return {};
    // Measured goes before Locked, so a leaf that is both is not reported as something that
    // unlocking would solve.
    if (measured(parent))
        return refusal(TBillsRule::Measured, change, subject, parent);
    if (BillsKeptByLock(parent) && !BillsOwnFigures(parent).isEmpty())
        return refusal(TBillsRule::Locked, change, subject, parent);
    return {};
}

// With siblings A, B and C, raising A puts B and C below A, so a measured B or a lock anywhere in
// C's branch refuses the command. Measured rows are looked for first, on the node and on all later
// siblings, and only then locks.
TBillsRefusal upLevelRefusal(const TndIDTreeNode* node)
{
    // The node moves out with its branch and adopts every sibling after it.
    if (measured(node))
        return refusal(TBillsRule::Measured, TBillsChange::UpLevel, node, node);
    // Without a following sibling the node adopts nothing, so the rule against rows below it does
    // not apply.
    if (node->GetNextSibling() && materialAdjustment(node))
        return refusal(TBillsRule::MaterialAdjustment, TBillsChange::UpLevel, node, node);
    for (const TndIDTreeNode* next = node->GetNextSibling(); next; next = next->GetNextSibling()) {
        if (measured(next))
            return refusal(TBillsRule::Measured, TBillsChange::UpLevel, node, next);
    }
    if (TBillsRefusal kept = moveAlong(TBillsChange::UpLevel, node, node))
        return kept;
    for (const TndIDTreeNode* next = node->GetNextSibling(); next; next = next->GetNextSibling()) {
        if (TBillsRefusal kept = moveAlong(TBillsChange::UpLevel, node, next))
            return kept;
    }
    return {};
}

TBillsRefusal downLevelRefusal(const TndIDTreeNode* node)
{
    // The node goes below its previous sibling, which becomes a parent when
    // it was a leaf.
    if (measured(node))
        return refusal(TBillsRule::Measured, TBillsChange::DownLevel, node, node);
    // Null for a first child. The tests below accept that and raise no refusal for it.
    const TndIDTreeNode* newParent = node->GetPrevSibling();
    if (materialAdjustment(newParent))
        return refusal(TBillsRule::MaterialAdjustment, TBillsChange::DownLevel, node, newParent);
    // becomesParent has the same test, but doing it here reports a measured new parent ahead of a
    // lock in the node's own branch.
    if (newParent && !newParent->GetHasChildren() && measured(newParent))
        return refusal(TBillsRule::Measured, TBillsChange::DownLevel, node, newParent);
    if (TBillsRefusal kept = moveAlong(TBillsChange::DownLevel, node, node))
        return kept;
    // The material adjustment and measured leaves are ruled out by now, so what can still refuse
    // is a locked leaf with figures of its own.
    return becomesParent(TBillsChange::DownLevel, node, newParent);
}

QString quoted(const TndIDTreeNode* node)
{
    return QStringLiteral("“%1”").arg(BillsRowLabel(node));
}

// Climbs from the row to the root; the top row counts as part of its own branch.
bool inBranchOf(const TndIDTreeNode* row, const TndIDTreeNode* top)
{
    for (const TndIDTreeNode* n = row; n; n = n->Parent()) {
        if (n == top)
            return true;
    }
    return false;
}

// What a leaf loses when it becomes a parent: its own figures, or, for a
// measured leaf without any (a change bill), what was measured on it.
QString lostFigures(const TndIDTreeNode* leaf)
{
    const QString own = BillsOwnFigures(leaf);
    return own.isEmpty() ? QStringLiteral("它已计量的数量与金额") : QStringLiteral("它的") + own;
}

// What the command would do to the kept row, when it is not the row the
// command acts on.
QString whatItWouldDo(const TBillsRefusal& r)
{
    const QString subject = quoted(r.subject);
    // An edit moves nothing, yet the locked row it would rename also lies below the subject, so it
    // must be kept out of this wording to reach its own case.
    if (r.change != TBillsChange::Edit && inBranchOf(r.kept, r.subject))
        return QStringLiteral("它在%1之下，会随之移动").arg(subject);
    switch (r.change) {
    case TBillsChange::UpMove:
        return QStringLiteral("上移%1会改变它的位置").arg(subject);
    case TBillsChange::DownMove:
        return QStringLiteral("下移%1会改变它的位置").arg(subject);
    case TBillsChange::UpLevel:
        return QStringLiteral("升级%1会使它移到%1之下").arg(subject);
    case TBillsChange::DownLevel:
        return QStringLiteral("降级%1会使它成为%1的上级项，%2将被子项合计取代").arg(subject, lostFigures(r.kept));
    case TBillsChange::Edit:
        return QStringLiteral("修改%1的编号会改变它的编号").arg(subject);
    // lockedMessage and measuredMessage word these two commands themselves before they would ask
    // for this text.
    case TBillsChange::AddChild:
    case TBillsChange::Delete:
        break;
    }
    return QString();
}

QString lockedMessage(const TBillsRefusal& r)
{
    const QString kept = quoted(r.kept);
    // Deleting and adding are handled first because their kept row is the subject itself, which
    // the test after the switch would describe as a move.
    switch (r.change) {
    case TBillsChange::Delete:
        return QStringLiteral("%1已被锁定，须先解锁方可删除").arg(kept);
    case TBillsChange::AddChild:
        return QStringLiteral("%1已被锁定，须先解锁：在它下面添加子项会使它成为上级项，%2将被子项合计取代。")
            .arg(kept, lostFigures(r.kept));
    default:
        break;
    }
    // An edit does not arrive here with equal rows, since BillsLockedAmongRenamed starts its
    // search below the edited node.
    if (r.kept == r.subject)
        return QStringLiteral("%1已被锁定，须先解锁方可移动。").arg(kept);
    return QStringLiteral("%1已被锁定，须先解锁：%2。").arg(kept, whatItWouldDo(r));
}

QString measuredMessage(const TBillsRefusal& r)
{
    const QString kept = quoted(r.kept);
    switch (r.change) {
    case TBillsChange::Delete:
        return QStringLiteral("%1已计量，不允许删除").arg(kept);
    case TBillsChange::AddChild:
        return QStringLiteral("%1已计量，不能在它下面添加子项：它将成为上级项，已计量的数量与金额将被子项合计取代。")
            .arg(kept);
    default:
        break;
    }
    // Besides deleting and adding, only the two level changes raise Measured in these checks,
    // hence the wording about the level.
    if (r.kept == r.subject)
        return QStringLiteral("%1已计量，不能改变它的层级。").arg(kept);
    return QStringLiteral("%1已计量：%2，不允许。").arg(kept, whatItWouldDo(r));
}

QString moveName(TBillsChange move)
{
    switch (move) {
    case TBillsChange::UpMove:
        return QStringLiteral("上移");
    case TBillsChange::DownMove:
        return QStringLiteral("下移");
    case TBillsChange::UpLevel:
        return QStringLiteral("升级");
    case TBillsChange::DownLevel:
        return QStringLiteral("降级");
    case TBillsChange::Delete:
    case TBillsChange::AddChild:
    case TBillsChange::Edit:
        break;
    }
    return QString();
}

// A row below 7-1 材料价差调整, which the material adjustment computes.
QString materialAdjustmentMessage(const TBillsRefusal& r)
{
    // The bare label is passed, not quoted(), because the reason puts the quotation marks around
    // it.
    const QString why = BillsNoRowsBelowReason(BillsRowLabel(r.kept));
    if (r.change == TBillsChange::DownLevel)
        return why + QStringLiteral("：降级%1会使它成为%1的上级项。").arg(quoted(r.subject));
    if (r.change == TBillsChange::UpLevel)
        return why + QStringLiteral("：升级它会使其后的同级项目成为它的子项。");
    return why + QStringLiteral("。");
}

// A move the row's place forbids; none of these rules is lifted by 解锁,
// and none of the messages says to unlock.
QString placeMessage(const TBillsRefusal& r)
{
    const QString kept = quoted(r.kept);
    const QString move = moveName(r.change);
    const bool levelChange = r.change == TBillsChange::UpLevel || r.change == TBillsChange::DownLevel;
    // Going down a level needs a previous sibling as the new parent, and moving up needs one to
    // pass, so the same rule has two texts.
    if (r.rule == TBillsRule::FirstChild && levelChange)
        return QStringLiteral("%1前面没有同级项目可作它的上级，不能降级。").arg(kept);
    if (r.rule == TBillsRule::FirstChild)
        return QStringLiteral("%1已是同级的第一项，不能上移。").arg(kept);
    if (r.rule == TBillsRule::LastChild)
        return QStringLiteral("%1已是同级的最后一项，不能下移。").arg(kept);
    if (r.rule == TBillsRule::LevelLocked) {
        const QString fixed = levelChange ? QStringLiteral("层级") : QStringLiteral("位置");
        // A locked row gets the longer text, so that the user does not unlock it in the hope of
        // moving it.
        if (BillsKeptByLock(r.kept))
            return QStringLiteral("%1已被锁定，且开始计量后%2已固定，解锁后也不能%3。").arg(kept, fixed, move);
        return QStringLiteral("%1的%2在开始计量后已固定，不能%3。").arg(kept, fixed, move);
    }
    // TopLevel is the rule left at this point. A row with a parent may not leave it; one without a
    // parent is either at the top already or has to stay there.
    if (const TndIDTreeNode* top = r.kept->Parent())
        return QStringLiteral("%1须留在顶层项目%2之下，不能升级。").arg(kept, quoted(top));
    if (r.change == TBillsChange::UpLevel)
        return QStringLiteral("%1已在最上层，不能升级。").arg(kept);
    return QStringLiteral("%1为顶层项目，须留在最上层，不能降级。").arg(kept);
}

const TBillsRecord* recordOf(const TndIDTreeNode* node)
{
    const TBillsIDTreeNode* bills = asBills(node);
    return bills ? bills->GetBillsRecord() : nullptr;
}

QString textOf(const TndValue* value)
{
    return value ? value->AsString() : QString();
}

} // namespace

QString BillsReadOnlyViewMessage()
{
    return QStringLiteral("当前查看的计量数据为只读（往期、非最新一轮审核或已审批的期），不能修改。");
}

// Joins the non-empty ones of code, bill code and name with blanks. A row with none of them is
// named by its position counted from 1, so flat index 4 gives "第5行".
QString BillsRowLabel(const TndIDTreeNode* node)
{
    if (!node)
        return QString();
    QStringList parts;
    if (const TBillsRecord* record = recordOf(node)) {
        for (const TndValue* value : { record->Code(), record->B_Code(), record->Name() }) {
            if (const QString text = textOf(value).trimmed(); !text.isEmpty())
                parts << text;
        }
    }
    if (parts.isEmpty())
        return QStringLiteral("第%1行").arg(node->FlatIndex() + 1);
    return parts.join(QLatin1Char(' '));
}

QString BillsOwnFigures(const TndIDTreeNode* node)
{
    const TBillsRecord* r = recordOf(node);
    if (!r)
        return QString();
    // A null value counts as zero, and a negative figure counts as present because the test is for
    // "not zero".
    const auto any = [](std::initializer_list<const TndValue*> values) {
        return std::any_of(values.begin(), values.end(), [](const TndValue* v) { return v && v->AsFloat() != 0; });
    };
    QStringList figures;
    if (any({ r->Quantity(), r->OrgQuantity(), r->MisQuantity(), r->OthQuantity() }))
        figures << QStringLiteral("数量");
    if (any({ r->Price(), r->NewPrice() }))
        figures << QStringLiteral("单价");
    if (any({ r->TotalPrice(), r->OrgTotalPrice(), r->MisTotalPrice(), r->OthTotalPrice() }))
        figures << QStringLiteral("金额");
    // "数量、单价与金额", "单价与金额", "金额".
    const QString last = figures.isEmpty() ? QString() : figures.takeLast();
    // takeLast has already removed the last word, so a single figure stands alone. With no figures
    // the result is empty, which becomesParent reads as nothing to lose.
    return figures.isEmpty() ? last : figures.join(QStringLiteral("、")) + QStringLiteral("与") + last;
}

bool BillsTakesNoRowsBelow(int id)
{
    return id == kLedgerMaterialAdjustment;
}

// Ends without a full stop, because materialAdjustmentMessage either adds a clause after a colon
// or closes the sentence itself.
QString BillsNoRowsBelowReason(const QString& label)
{
    return QStringLiteral("“%1”的金额由材料调差计算得到，不能在它下面添加子项").arg(label);
}

QString BillsLockedInfoMessage(const TndIDTreeNode* node, const QString& fields)
{
    const QString locked = QStringLiteral("清单信息已被锁定，不允许修改%1！").arg(fields);
    // While locks hold, BillsEditRefusal refuses edits of the lock column, so the advice to clear
    // the tick is given only when they do not.
    if (BillsLocksHold(node))
        return locked;
    return locked + QStringLiteral("如需修改，请先在台账分解中取消该清单“锁定”列的勾选。");
}

QString BillsFiguresReplacedMessage(const TndIDTreeNode* parent, const QString& figures)
{
    return QStringLiteral("%1已成为上级项，它原有的%2已由其子项合计取代。").arg(quoted(parent), figures);
}

bool BillsShowReadOnlyView(const TndIDTreeNode* node)
{
    const TBillsIDTree* tree = billsTreeOf(node);
    // A null node or one of another kind of tree counts as not read-only.
    return tree && tree->ShowsReadOnlyView();
}

bool BillsLocksHold(const TndIDTreeNode* node)
{
    const TBillsIDTree* tree = billsTreeOf(node);
    // Here the fallback goes the other way: without a bills tree the locks count as holding.
    return !tree || tree->LocksHold();
}

// The tick alone keeps nothing; it takes effect only while the tree's locks hold.
bool BillsKeptByLock(const TndIDTreeNode* node)
{
    const TBillsIDTreeNode* bills = asBills(node);
    return bills && bills->LockedInfo() && BillsLocksHold(node);
}

QString TBillsRefusal::Message() const
{
    switch (rule) {
    case TBillsRule::None:
        return QString();
    case TBillsRule::ReadOnlyView:
        return BillsReadOnlyViewMessage();
    case TBillsRule::FixedItem:
        return QStringLiteral("%1为台账模板的固定项目，不允许删除").arg(quoted(kept));
    case TBillsRule::Measured:
        return measuredMessage(*this);
    case TBillsRule::Locked:
        return lockedMessage(*this);
    case TBillsRule::LockColumn:
        return QStringLiteral("开始计量后，锁定列不可编辑，如需修改，请先解锁。");
    case TBillsRule::TopLevel:
    case TBillsRule::LevelLocked:
    case TBillsRule::FirstChild:
    case TBillsRule::LastChild:
        return placeMessage(*this);
    case TBillsRule::MaterialAdjustment:
        return materialAdjustmentMessage(*this);
    }
    return QString();
}

const TndIDTreeNode* BillsLockedAmongRenamed(
    const TndIDTreeNode* node, bool billCode, const QString& oldCode, const QString& newCode)
{
    // With an empty or unchanged code there is no prefix to replace, so no row below is renamed.
    if (!node || !BillsLocksHold(node) || oldCode.isEmpty() || newCode.isEmpty() || oldCode == newCode)
        return nullptr;
    // The rows the tree's prefix replacement renames: those below the node
    // whose code begins with the old one and "-".
    const QString prefix = oldCode + QLatin1Char('-');
    const TndIDTree* tree = node->Tree();
    const int last = node->FlatIndex() + node->GetDescendantCount();
    // Starts one past the node, since the node itself is not renamed through its prefix.
    for (int position = node->FlatIndex() + 1; position <= last; ++position) {
        const TndIDTreeNode* row = tree->GetItem(position);
        const TBillsRecord* below = recordOf(row);
        // The dash in the prefix keeps neighbours apart: changing "1-2" concerns "1-2-1" but not
        // "1-20". billCode selects which of the two codes is compared.
        if (below && textOf(billCode ? below->B_Code() : below->Code()).startsWith(prefix) && BillsKeptByLock(row))
            return row;
    }
    return nullptr;
}

TBillsRefusal BillsDeleteRefusal(const TndIDTreeNode* node)
{
    if (!node)
        return {};
    if (BillsShowReadOnlyView(node))
        return refusal(TBillsRule::ReadOnlyView, TBillsChange::Delete, node, node);
    // Top-level rows with an ID below 100 belong to the template. This comes first, so such a row
    // is reported as fixed even when it is also measured or locked.
    if (!node->Parent() && node->ID() < 100)
        return refusal(TBillsRule::FixedItem, TBillsChange::Delete, node, node);
    if (measured(node))
        return refusal(TBillsRule::Measured, TBillsChange::Delete, node, node);
    if (BillsKeptByLock(node))
        return refusal(TBillsRule::Locked, TBillsChange::Delete, node, node);
    return {};
}

TBillsRefusal BillsMoveRefusal(const TndIDTreeNode* node, TBillsChange move)
{
    if (!node)
        return {};
    if (BillsShowReadOnlyView(node))
        return refusal(TBillsRule::ReadOnlyView, move, node, node);
    switch (move) {
    case TBillsChange::UpLevel:
        return upLevelRefusal(node);
    case TBillsChange::DownLevel:
        return downLevelRefusal(node);
    case TBillsChange::UpMove:
    case TBillsChange::DownMove: {
        // The node and the sibling it passes change places, each with its
        // branch.
        if (TBillsRefusal kept = moveAlong(move, node, node))
            return kept;
        // Null when the node is already at that end; moveAlong then gives no refusal, so the end
        // of the row of siblings is not reported here.
        const TndIDTreeNode* passed = move == TBillsChange::UpMove ? node->GetPrevSibling() : node->GetNextSibling();
        return moveAlong(move, node, passed);
    }
    case TBillsChange::Delete:
        return BillsDeleteRefusal(node);
    // These two need more than the node: adding takes the tree, editing takes the field and its
    // text. They have functions of their own, and asking here gives no refusal.
    case TBillsChange::AddChild:
    case TBillsChange::Edit:
        break;
    }
    return {};
}

// The tree is passed separately because parent is null for a new top-level row. In a read-only
// view the refusal then carries two null rows, which its message does not use.
TBillsRefusal BillsAddRefusal(const TBillsIDTree& tree, const TndIDTreeNode* parent)
{
    if (tree.ShowsReadOnlyView())
        return refusal(TBillsRule::ReadOnlyView, TBillsChange::AddChild, parent, parent);
    return becomesParent(TBillsChange::AddChild, parent, parent);
}

TBillsRefusal BillsEditRefusal(const TndIDTreeNode* node, const QString& field, const QString& text)
{
    if (!node)
        return {};
    if (BillsShowReadOnlyView(node))
        return refusal(TBillsRule::ReadOnlyView, TBillsChange::Edit, node, node);
    const auto is = [&field](const char* name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // Once locks no longer hold, this column can be edited like the others.
    if (is("LockedInfo") && BillsLocksHold(node))
        return refusal(TBillsRule::LockColumn, TBillsChange::Edit, node, node);
    if (is("Code") || is("B_Code")) {
        const TBillsRecord* record = recordOf(node);
        // A node without a record gives an empty old code, for which BillsLockedAmongRenamed finds
        // nothing.
        const QString oldCode = record ? textOf(is("B_Code") ? record->B_Code() : record->Code()) : QString();
        // Changing a code also renames the rows below that carry it as a prefix, so one locked row
        // among them refuses the edit. The typed text is trimmed first, so blanks around an
        // otherwise equal code do not count as a change.
        if (const TndIDTreeNode* locked = BillsLockedAmongRenamed(node, is("B_Code"), oldCode, text.trimmed()))
            return refusal(TBillsRule::Locked, TBillsChange::Edit, node, locked);
    }
    return {};
}
