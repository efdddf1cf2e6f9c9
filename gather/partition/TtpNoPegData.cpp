/*
 * Flattens a gather tree into table rows and shows them as a tree again: each row carries the IDs
 * of its parent and next sibling, and the ID tree rebuilds the hierarchy from those links. The
 * constructor sets up table, view and link fields once; Fill can then run again for a new gather.
 */
#include "gather/partition/TtpNoPegData.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "gather/partition/TtpGatherTree.h"

namespace
{
constexpr auto kInt = TndFieldType::Integer;
constexpr auto kText = TndFieldType::String;
constexpr auto kWide = TndFieldType::WideString;
constexpr auto kFloat = TndFieldType::Float;

// Matches by substring, so DgnQuantity1 counts as an amount through "Quantity", as would a new
// column with "Price" in its name.
bool isAmountField(const QString& name)
{
    return name.contains(QLatin1String("TotalPrice")) || name.contains(QLatin1String("Quantity"))
        || name.contains(QLatin1String("Price"));
}

// A missing parent or sibling becomes -1, so no real node may have that ID.
int idOrNone(const TCacheNode* node)
{
    return node ? node->ID() : -1;
}
} // namespace

TtpNoPegData::TtpNoPegData()
    : m_bills(QStringLiteral("nddNoPegBills"),
        { { "ID", kInt }, { "ParentID", kInt }, { "NextSiblingID", kInt }, { "Code", kText, 50 },
            { "B_Code", kText, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 }, { "Price", kFloat },
            { "Quantity", kFloat }, { "TotalPrice", kFloat }, { "DgnQuantity1", kFloat }, { "DgnQuantity2", kFloat },
            { "DrawingCode", kWide, 255 } },
        QStringLiteral("ndvNoPegBills"))
    , m_tree(std::make_unique<TndIDTree>())
{
    ndvNoPegBills().Open();
    ndvNoPegBills().OnGetText = [](QString& text, TndDataRecord*, TndValue* value, TndViewColumn* column, bool) {
        // Null is ruled out before AsFloat is read. Only the shown text is cleared; the stored 0
        // stays.
        if (column && isAmountField(column->FieldName()) && value && !value->IsNull() && value->AsFloat() == 0)
            text.clear();
    };
    m_tree->SetKeyFieldName(QStringLiteral("ID"));
    m_tree->SetParentFieldName(QStringLiteral("ParentID"));
    m_tree->SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    m_tree->SetAutoExpand(true);
}

TtpNoPegData::~TtpNoPegData()
{
    // Detaches while the view is still alive; the members themselves go only after this body.
    m_tree->SetDataView(nullptr);
}

void TtpNoPegData::Fill(const TtpGatherTree& noPegTree)
{
    // The tree is kept off the view while rows are written, because a row's NextSiblingID can name
    // a row that is not there yet. It is attached again once the links are complete.
    m_tree->SetDataView(nullptr);
    m_bills.Refill([&] {
        for (TCacheNode* item : noPegTree.Nodes()) {
            // The cast is unchecked and relies on the gather tree holding TtpGatherTreeNode
            // objects only.
            const auto* node = static_cast<const TtpGatherTreeNode*>(item);
            m_bills.Append([&](TndRowWriter& r) {
                r.Int("ID", node->ID());
                r.Int("ParentID", idOrNone(node->ParentNode()));
                r.Int("NextSiblingID", idOrNone(node->NextSibling()));
                r.Text("Code", node->Code);
                r.Text("B_Code", node->B_Code);
                r.Text("Name", node->Name);
                r.Text("Units", node->Units);
                r.Float("Price", node->Price);
                r.Float("Quantity", node->Quantity);
                r.Float("TotalPrice", node->TotalPrice);
                r.Float("DgnQuantity1", node->DgnQuantity1);
                r.Float("DgnQuantity2", node->DgnQuantity2);
                r.Text("DrawingCode", node->DrawingCode);
            });
        }
    });
    m_tree->SetDataView(&ndvNoPegBills());
}
