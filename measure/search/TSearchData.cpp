/*
 * Keeps the matches of a search as rows of an in-memory record set. The public searches differ in
 * the test they hand to one private walk, which empties the set, visits the measurement tree by
 * index and copies the values of each matching item into a row. Rows don't follow later changes of
 * a bill; the ID stored in them leads back to the tree node when a result is located.
 */
#include "measure/search/TSearchData.h"

#include "dataset/TndIDTree.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/measurement/MeasureKind.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TUpFiles.h"
#include "project/util/UtilityLib.h"

TSearchData::TSearchData(ISearchSource& source)
    : m_source(source)
    , m_search(std::make_unique<TRecordSet>(QStringLiteral("cdsSearch")))
{
    TRecordSet& search = *m_search;
    search.AddFieldDef(QStringLiteral("ID"), TndFieldType::Integer);
    search.AddFieldDef(QStringLiteral("Code"), TndFieldType::String, 50);
    search.AddFieldDef(QStringLiteral("B_Code"), TndFieldType::String, 20);
    search.AddFieldDef(QStringLiteral("Name"), TndFieldType::WideString, 200);
    search.AddFieldDef(QStringLiteral("Units"), TndFieldType::WideString, 20);
    for (const char* name : { "Price", "Quantity", "CurQcQuantity", "AddGatherQuantity", "CompleteRate" })
        search.AddFieldDef(QString::fromLatin1(name), TndFieldType::Float);
    search.AddFieldDef(QStringLiteral("SerialNo"), TndFieldType::Integer);
    search.SetIndexFieldNames(QStringLiteral("SerialNo"));
    search.Open();
    // Only the displayed text of a zero is blanked; the field still holds 0. CompleteRate isn't in
    // this list, so its zero keeps its text.
    for (const char* name : { "Price", "Quantity", "CurQcQuantity", "AddGatherQuantity" }) {
        search.FieldByName(QString::fromLatin1(name)).OnGetText = [](TRecordField& field, QString& text, bool) {
            if (field.AsFloat() == 0)
                text.clear();
        };
    }
}

TSearchData::~TSearchData() = default;

void TSearchData::search(bool leavesOnly, const Test& test)
{
    TRecordSet& search = *m_search;
    search.DisableControls();
    // The destructor turns the controls back on at every exit, including the early return below
    // and an exception from the test or the record set.
    struct Enable {
        TRecordSet& set;
        ~Enable() { set.EnableControls(); }
    } enable { search };
    // Emptied before the check for measurement data, so a tender without it shows no rows instead
    // of those of the former search.
    search.EmptyDataSet();
    const TBillsMeasureData* measure = m_source.MeasureData();
    if (!measure)
        return;
    const TMeasureBillsIDTree& tree = measure->Tree();
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        const TBillsRecord* bills = node->GetBillsRecord();
        // Nodes without a bills record are passed over before the test, which may therefore take
        // its record by reference. With leavesOnly, parents are left out too.
        if (!bills || (leavesOnly && node->GetHasChildren()) || !test(*bills, *node))
            continue;
        search.Append();
        search.FieldByName(QStringLiteral("ID")).SetAsInteger(node->ID());
        search.FieldByName(QStringLiteral("Code")).SetAsString(textOf(bills->Code()));
        search.FieldByName(QStringLiteral("B_Code")).SetAsString(textOf(bills->B_Code()));
        search.FieldByName(QStringLiteral("Name")).SetAsString(textOf(bills->Name()));
        search.FieldByName(QStringLiteral("Units")).SetAsString(textOf(bills->Units()));
        search.FieldByName(QStringLiteral("Price")).SetAsFloat(floatOf(bills->Price()));
        const double quantity = floatOf(bills->Quantity());
        search.FieldByName(QStringLiteral("Quantity")).SetAsFloat(quantity);
        search.FieldByName(QStringLiteral("AddGatherQuantity")).SetAsFloat(floatOf(bills->AddGatherQuantity()));
        if (const TStageRecord* stage = node->StageRecord())
            search.FieldByName(QStringLiteral("CurQcQuantity")).SetAsFloat(floatOf(stage->QcQuantity()));
        // A zero quantity would divide by zero, so such a row gets no rate. Otherwise it is a
        // percentage: 45 measured of 60 gives 75.
        if (quantity != 0)
            search.FieldByName(QStringLiteral("CompleteRate"))
                .SetAsFloat(AdvRoundTo(floatOf(bills->AddDealQuantity()) / quantity * 100, -2));
        search.Post();
    }
    // Appending leaves the cursor on the last match; back on the first, LocateResult takes that
    // one until another row is chosen.
    search.First();
}

void TSearchData::SearchText(const QString& text)
{
    // Every string contains the empty text, so without this return the whole tree would be listed.
    // The rows of the former search stay.
    if (text.isEmpty())
        return;
    search(false, [&text](const TBillsRecord& bills, const TMeasureBillsIDTreeNode&) {
        return textOf(bills.B_Code()).contains(text) || textOf(bills.Name()).contains(text)
            || textOf(bills.Code()).contains(text);
    });
}

void TSearchData::SearchOverMeasured()
{
    search(true, [](const TBillsRecord& bills, const TMeasureBillsIDTreeNode&) {
        // The comparison is strict: with a quantity of 100, a bill measured at 100 is not listed,
        // one at 100.5 is.
        if (integerOf(bills.CalcType()) == 0)
            return floatOf(bills.AddDealQuantity()) > floatOf(bills.Quantity());
        return floatOf(bills.AddDealTotalPrice()) > floatOf(bills.TotalPrice());
    });
}

void TSearchData::SearchUnfinished()
{
    search(true, [](const TBillsRecord& bills, const TMeasureBillsIDTreeNode&) {
        return floatOf(bills.AddDealQuantity()) < floatOf(bills.Quantity());
    });
}

void TSearchData::SearchWithAttachment()
{
    const TUpFiles* files = m_source.UpFiles();
    const int phase = m_source.ViewedPhase();
    // The item's own mark counts whatever the period; an online file counts only when both its
    // item and its period match. Without a file list the loop ends at once and the mark alone
    // decides. Unmarked items scan the list until a match, so the cost grows with items times
    // files.
    search(false, [files, phase](const TBillsRecord& bills, const TMeasureBillsIDTreeNode& node) {
        if (booleanOf(bills.HasAttachment()))
            return true;
        for (int i = 0; files && i < files->GetCount(); ++i) {
            const TUpFile* file = files->GetItem(i);
            if (file->ItemID == node.ID() && file->Phase == phase)
                return true;
        }
        return false;
    });
}

void TSearchData::LocateResult(int target)
{
    if (m_search->RecordCount() == 0)
        return;
    const int id = m_search->FieldByName(QStringLiteral("ID")).AsInteger();
    TndIDTree* tree = nullptr;
    if (target == 0)
        tree = m_source.CompileTree();
    else if (target == 1 && m_source.MeasureData())
        tree = &m_source.MeasureData()->Tree();
    // Any other target, or a view the tender lacks, leaves the tree null and nothing moves. An ID
    // that the chosen tree doesn't hold is ignored likewise.
    if (!tree || !tree->Active())
        return;
    if (TndIDTreeNode* node = tree->FindNode(id))
        node->Locate();
}
