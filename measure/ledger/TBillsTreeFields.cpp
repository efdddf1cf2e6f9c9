/*
 * Works out the ledger columns that follow from a node's place in the tree and from its codes, and
 * writes those that differ from what the record holds. Refresh makes one pass over the flat tree
 * and carries level, nearest item and chapter down from parent to child in arrays indexed by flat
 * position. fromCodes hands it the split codes from a cache that lasts between calls. A
 * FieldWriter made for each record decides column by column whether a write is needed, and the
 * first write of the pass opens the LazyUpdate that all records share.
 */
#include "measure/ledger/TBillsTreeFields.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "project/records/TBillsRecord.h"
#include "project/util/RoundUtils.h"

#include <vector>

namespace
{

// Opens the data set's bulk bracket at the first write, so that refreshing an
// unchanged ledger neither re-sorts the indexes nor refreshes the views.
class LazyUpdate
{
public:
    explicit LazyUpdate(TndDataSet& dataSet)
        : m_dataSet(dataSet)
    {
    }
    // Closes the bracket however Refresh is left, an exception included, so that a BeginUpdate
    // does not stay without its EndUpdate.
    ~LazyUpdate()
    {
        if (m_open)
            m_dataSet.EndUpdate();
    }
    // A copy would carry m_open along and call EndUpdate a second time for one BeginUpdate.
    LazyUpdate(const LazyUpdate&) = delete;
    LazyUpdate& operator=(const LazyUpdate&) = delete;

    void open()
    {
        if (!m_open) {
            m_dataSet.BeginUpdate();
            m_open = true;
        }
    }

private:
    TndDataSet& m_dataSet;
    bool m_open = false;
};

// Writes of one record that compare by the column's type first; a null
// column always counts as different, so 0 and -1 reach the table.
class FieldWriter
{
public:
    explicit FieldWriter(LazyUpdate& update)
        : m_update(update)
    {
    }

    void integer(TndValue* value, int n)
    {
        if (!value)
            return;
        bool same = false;
        if (!value->IsNull()) {
            // Text columns compare by their exact characters, so a stored "07" differs from 7 and
            // is rewritten, whereas a Float column holding 7.0 counts as the same.
            switch (value->DataType()) {
            case TndFieldType::Float:
                same = value->AsFloat() == n;
                break;
            case TndFieldType::Boolean:
            case TndFieldType::String:
            case TndFieldType::WideString:
            case TndFieldType::Memo:
                same = value->AsString() == QString::number(n);
                break;
            default:
                same = value->AsInteger() == n;
                break;
            }
        }
        if (!same)
            write([&] { value->SetAsInteger(n); });
    }

    void boolean(TndValue* value, bool b)
    {
        if (!value)
            return;
        const bool same = !value->IsNull()
            && (value->DataType() == TndFieldType::Boolean ? value->AsBoolean() == b
                                                           : value->AsInteger() == (b ? 1 : 0));
        if (!same)
            write([&] {
                if (value->DataType() == TndFieldType::Boolean)
                    value->SetAsBoolean(b);
                else
                    value->SetAsInteger(b ? 1 : 0);
            });
    }

    // Texts compare as the column would store them: cut to its size (an
    // empty text is stored as null).
    void text(TndValue* value, const QString& s)
    {
        if (!value)
            return;
        // With a column size of 4 the text 10101 is compared and stored as 1010; compared uncut it
        // would differ at each refresh and mark the record as changed again. A size of 0 or less
        // means no cut.
        const int size = value->Field()->DataSize();
        const bool cut = (value->DataType() == TndFieldType::String || value->DataType() == TndFieldType::WideString)
            && size > 0 && s.size() > size;
        const QString stored = cut ? s.left(size) : s;
        if (value->AsString() != stored)
            write([&] { value->SetAsString(stored); });
    }

    bool changed() const { return m_changed; }

private:
    template <class Fn> void write(Fn fn)
    {
        m_update.open();
        fn();
        m_changed = true;
    }

    LazyUpdate& m_update;
    bool m_changed = false;
};

} // namespace

TBillsTreeFields::TBillsTreeFields(TndDataSet& bills)
    : m_bills(bills)
{
}

// What the codes give depends on the codes alone: it is worked out again
// only when they differ from those the position had last time.
const TBillsTreeFields::FromCodes& TBillsTreeFields::fromCodes(size_t at, const QString& code, const QString& bCode)
{
    // Growing may move the entries, so the returned reference holds only until the next call.
    if (m_fromCodes.size() <= at)
        m_fromCodes.resize(at + 1);
    FromCodes& kept = m_fromCodes[at];
    // A new entry starts with empty codes, so a position without codes skips both branches and
    // keeps the defaults, chapter -1 among them. After a row is inserted, the positions behind it
    // find another row's codes here and work out their own, so a shifted tree costs time but gives
    // no stale parts.
    if (kept.code != code) {
        kept.code = code;
        kept.parts = code.isEmpty() ? BillsCodeParts {} : SplitBillsCodeParts(code);
    }
    if (kept.bCode != bCode) {
        kept.bCode = bCode;
        kept.indexCode = bCode.isEmpty() ? QString() : MakeCodeSortKey(bCode);
        kept.chapter = BCodeChapterOf(bCode);
    }
    return kept;
}

int TBillsTreeFields::Refresh(const TndIDTree& tree)
{
    LazyUpdate update(m_bills);
    const int count = tree.GetCount();
    // Per flat position: the level, the nearest node without B_Code among the
    // node and its ancestors, and the level-1 ancestor (-1 when none).
    std::vector<int> levels(static_cast<size_t>(count), 0);
    std::vector<int> leafXmj(static_cast<size_t>(count), -1);
    std::vector<int> chapters(static_cast<size_t>(count), -1);
    int changedRecords = 0;

    // Parents must stand before their children in the flat order, because a child reads its
    // parent's array entries. Example: item 1 at position 0, its child item 50 at position 1 and a
    // bill 60 under that at position 2 give the bill SerialNo 2, NodeLevel 2, and 50 as both
    // LeafXmjParentID and ChapterParentID.
    for (int i = 0; i < count; ++i) {
        const TndIDTreeNode* node = tree.GetItem(i);
        const size_t at = static_cast<size_t>(i);
        const TndIDTreeNode* parent = node->Parent();
        const size_t parentAt = parent ? static_cast<size_t>(parent->FlatIndex()) : 0;
        const int level = parent ? levels[parentAt] + 1 : 0;
        levels[at] = level;

        auto* record = static_cast<TBillsRecord*>(node->GetRecord());
        const QString code = record && record->Code() ? record->Code()->AsString() : QString();
        const QString bCode = record && record->B_Code() ? record->B_Code()->AsString() : QString();
        // A bill hands its parent's entry on, so a bill under another bill still reaches the
        // nearest item above both.
        leafXmj[at] = bCode.isEmpty() ? node->ID() : (parent ? leafXmj[parentAt] : -1);
        // A level-1 node enters itself as the chapter for its descendants, while its own
        // ChapterParentID is written as -1.
        chapters[at] = level == 1 ? node->ID() : (level >= 2 ? chapters[parentAt] : -1);
        // The arrays are filled before this test, so that children of a node without a record
        // still find their level and chapter.
        if (!record)
            continue;
        const FromCodes& derived = fromCodes(at, code, bCode);

        // A fresh writer for each record makes several changed columns count as one changed
        // record.
        FieldWriter write(update);
        if (record->SerialNo() && (record->SerialNo()->IsNull() || record->SerialNo()->AsInteger() != i))
            write.integer(record->SerialNo(), i);
        write.boolean(record->IsLeaf(), !node->GetHasChildren());
        write.integer(record->LeafXmjParentID(), bCode.isEmpty() ? -1 : leafXmj[at]);
        write.integer(record->ChapterParentID(), level >= 2 ? chapters[parentAt] : -1);
        if (!code.isEmpty()) {
            write.text(record->XiangCode(), derived.parts.xiangCode);
            write.text(record->MuCode(), derived.parts.muCode);
            write.text(record->JieCode(), derived.parts.jieCode);
            write.text(record->XimuCode(), derived.parts.ximuCode);
        }
        if (!bCode.isEmpty())
            write.text(record->IndexCode(), derived.indexCode);
        write.integer(record->NodeLevel(), level);
        write.integer(record->B_CodeChapter(), derived.chapter);
        if (write.changed())
            ++changedRecords;
    }
    return changedRecords;
}
