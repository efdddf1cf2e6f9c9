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

bool isAmountField(const QString& name)
{
    return name.contains(QLatin1String("TotalPrice")) || name.contains(QLatin1String("Quantity"))
        || name.contains(QLatin1String("Price"));
}

int idOrNone(const TCacheNode* node)
{
    return node ? node->ID() : -1;
}
} // namespace

TtpNoPegData::TtpNoPegData()
    : m_bills(QStringLiteral("nddNoPegBills"), QStringLiteral("ndvNoPegBills"),
        { { "ID", kInt }, { "ParentID", kInt }, { "NextSiblingID", kInt }, { "Code", kText, 50 },
            { "B_Code", kText, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 }, { "Price", kFloat },
            { "Quantity", kFloat }, { "TotalPrice", kFloat }, { "DgnQuantity1", kFloat }, { "DgnQuantity2", kFloat },
            { "DrawingCode", kWide, 255 } })
    , m_tree(std::make_unique<TndIDTree>())
{
    ndvNoPegBills().OnGetText = [](QString& text, TndDataRecord*, TndValue* value, TndViewColumn* column, bool) {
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
    m_tree->SetDataView(nullptr);
}

void TtpNoPegData::Fill(const TtpGatherTree& noPegTree)
{
    m_tree->SetDataView(nullptr);
    m_bills.Refill([&] {
        for (TCacheNode* item : noPegTree.Nodes()) {
            const auto* node = static_cast<const TtpGatherTreeNode*>(item);
            m_bills.Append([&](TndDataRecord* r) {
                SetRecordInt(r, "ID", node->ID());
                SetRecordInt(r, "ParentID", idOrNone(node->ParentNode()));
                SetRecordInt(r, "NextSiblingID", idOrNone(node->NextSibling()));
                SetRecordText(r, "Code", node->Code);
                SetRecordText(r, "B_Code", node->B_Code);
                SetRecordText(r, "Name", node->Name);
                SetRecordText(r, "Units", node->Units);
                SetRecordFloat(r, "Price", node->Price);
                SetRecordFloat(r, "Quantity", node->Quantity);
                SetRecordFloat(r, "TotalPrice", node->TotalPrice);
                SetRecordFloat(r, "DgnQuantity1", node->DgnQuantity1);
                SetRecordFloat(r, "DgnQuantity2", node->DgnQuantity2);
                SetRecordText(r, "DrawingCode", node->DrawingCode);
            });
        }
    });
    m_tree->SetDataView(&ndvNoPegBills());
}
