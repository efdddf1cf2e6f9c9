/*
 * Folds the trees of sub tenders into the gather tree held by the cache. For each source node
 * mergeNode asks findMatch for a target, falls back to placeNew, records the measure where it
 * belongs and descends with that target as the parent, so one match decides where the whole branch
 * below it lands. GatherTender sets m_tenderID ahead of the walk, and the recursion books its
 * details under that tender. Tenders are merged in the order given, and nodes added by one can be
 * matched by the next.
 */
#include "gather/subcontract/TstgSubTenderFileGather.h"

#include "dataset/TndValue.h"
#include "gather/subcontract/TstgGatherCacheData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/UtilityLib.h"

namespace
{

constexpr int kFirstFreeID = 100;

QString textOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

// The four texts of a bills node as stored, and trimmed.
struct SourceTexts {
    QString Code, B_Code, Name, Units;

    static SourceTexts Of(const TndIDTreeNode& node)
    {
        const auto* bills = static_cast<const TBillsIDTreeNode&>(node).GetBillsRecord();
        if (!bills)
            return {};
        return { textOf(bills->Code()), textOf(bills->B_Code()), textOf(bills->Name()), textOf(bills->Units()) };
    }
    SourceTexts Trimmed() const
    {
        return { TrimBlanksAndControls(Code), TrimBlanksAndControls(B_Code), TrimBlanksAndControls(Name),
            TrimBlanksAndControls(Units) };
    }
};

// An empty code has no place in the code order: it sorts neither before
// nor after another code.
bool sortsBefore(const QString& code, const QString& other)
{
    return !code.isEmpty() && !other.isEmpty() && CompareCode(code, other, u'-') < 0;
}

char16_t asciiLower(char16_t c)
{
    // Letters outside A to Z come back unchanged, so "É" and "é" stay different.
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

} // namespace

bool SameTextIgnoringAsciiCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
            return false;
    }
    return true;
}

QString TrimBlanksAndControls(const QString& text)
{
    // Cuts characters up to U+0020 from both ends: a tab, "1-1" and a line feed give "1-1". A text
    // of nothing else lets first meet last and gives an empty string; a wide blank such as U+3000
    // is kept.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= u' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

TstgSubTenderFileGather::TstgSubTenderFileGather(TstgGatherCacheData& cache)
    : m_cache(cache)
{
}

void TstgSubTenderFileGather::Execute(const QList<int>& ids)
{
    TstgSubTenderSource::ForEach(ids, OnProgress,
        [this](int id, const QString& name, const TMeasureBillsIDTree& tree) { GatherTender(id, name, tree); });
    m_cache.Tree().CalculateTotals();
}

void TstgSubTenderFileGather::GatherTender(int id, const QString& name, const TMeasureBillsIDTree& tree)
{
    // Done ahead of the walk, so the tender is registered even when its tree has no top nodes.
    m_cache.GetOrAddSubTender(id, name);
    m_tenderID = id;
    for (const TndIDTreeNode* top : tree.Root()->Children())
        mergeNode(*top, nullptr);
}

void TstgSubTenderFileGather::mergeNode(const TndIDTreeNode& source, TstgGatherTreeNode* parent)
{
    TstgGatherTreeNode* target = findMatch(source, parent);
    if (!target)
        target = placeNew(source, parent);
    // A source parent merged into a node without IsSubTender books nothing itself; its children
    // bring their own values as the walk goes on. A source leaf is booked in either case.
    if (target->IsSubTender || !source.GetHasChildren())
        target->SubTenderStages.GetOrAddSubTenderStage(m_tenderID).AddDetail(source);
    for (const TndIDTreeNode* child : source.Children())
        mergeNode(*child, target);
}

TstgGatherTreeNode* TstgSubTenderFileGather::findMatch(const TndIDTreeNode& source, TstgGatherTreeNode* parent) const
{
    // A fixed item is looked up by ID alone: neither parent nor texts matter. If the tree lacks
    // it, the null result sends it to placeNew, which keeps its ID.
    if (source.ID() < kFirstFreeID)
        return m_cache.Tree().FindFixedNode(source.ID());
    const SourceTexts texts = SourceTexts::Of(source).Trimmed();
    const bool sourceIsLeaf = !source.GetHasChildren();
    const TCacheNode* container = parent ? parent : m_cache.Tree().Root();
    for (TCacheNode* item : container->Children()) {
        auto* child = static_cast<TstgGatherTreeNode*>(item);
        if (!SameTextIgnoringAsciiCase(child->Code, texts.Code)
            || !SameTextIgnoringAsciiCase(child->B_Code, texts.B_Code)
            || !SameTextIgnoringAsciiCase(child->Name, texts.Name)
            || !SameTextIgnoringAsciiCase(child->Units, texts.Units))
            continue;
        // A bills leaf and a bills parent with equal texts stay separate nodes. For a node that is
        // not a bills item the difference is ignored, and the two merge.
        if (child->IsBills() && child->IsLeaf != sourceIsLeaf)
            continue;
        return child;
    }
    return nullptr;
}

// Returns the new node, or the parent itself when the source is absorbed; mergeNode then books the
// source on that parent and merges its children directly beneath it.
TstgGatherTreeNode* TstgSubTenderFileGather::placeNew(const TndIDTreeNode& source, TstgGatherTreeNode* parent)
{
    const SourceTexts raw = SourceTexts::Of(source);
    // A further work-breakdown level below a lowest base item is absorbed.
    if (parent && parent->IsSumBase && parent->HasOnlyBillsChildren && raw.B_Code.isEmpty())
        return parent;
    // Stays null when no sibling sorts after the new item. With siblings 1-1 and 1-3, a new 1-2
    // stops at 1-3 and is placed in front of it.
    TstgGatherTreeNode* before = nullptr;
    const TCacheNode* container = parent ? parent : m_cache.Tree().Root();
    for (TCacheNode* item : container->Children()) {
        auto* child = static_cast<TstgGatherTreeNode*>(item);
        if (sortsBefore(raw.Code, child->Code) || sortsBefore(raw.B_Code, child->B_Code)) {
            before = child;
            break;
        }
    }
    // IDs from 100 up belong to the single tender and can repeat in another one, so they are not
    // carried over. A fixed ID such as 7 is kept, so the next tender's item 7 can find this node.
    const int id = source.ID() < kFirstFreeID ? source.ID() : -1;
    TstgGatherTreeNode* node = m_cache.Tree().AddSubTenderNode(parent, before, id);
    const SourceTexts texts = raw.Trimmed();
    node->Code = texts.Code;
    node->B_Code = texts.B_Code;
    node->Name = texts.Name;
    node->Units = texts.Units;
    // Taken from the tender that brought the item first; findMatch compares later tenders' bills
    // against it.
    node->IsLeaf = !source.GetHasChildren();
    return node;
}
