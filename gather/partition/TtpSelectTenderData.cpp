/*
 * Shows the picked tenders as rows of an in-memory table, whose view is opened once at
 * construction and whose rows Fill replaces from the list.
 */
#include "gather/partition/TtpSelectTenderData.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"

TtpSelectTenderData::TtpSelectTenderData()
    : m_tenders(QStringLiteral("nddTenders"),
        { { "ID", TndFieldType::Integer }, { "Name", TndFieldType::WideString, 255 },
            { "NodeCount", TndFieldType::Integer }, { "TotalPrice", TndFieldType::Float } },
        QStringLiteral("ndvTenders"))
{
    ndvTenders().Open();
}

void TtpSelectTenderData::Fill(const TtpSelectTenderList& tenders)
{
    m_tenders.Refill([&] {
        for (const auto& tender : tenders) {
            // The TotalPrice column takes the tender's DealTotalPrice; its FileName and TreeIndex
            // have no column here.
            m_tenders.Append([&](TndRowWriter& r) {
                r.Int("ID", tender->ID);
                r.Text("Name", tender->Name);
                r.Int("NodeCount", tender->NodeCount);
                r.Float("TotalPrice", tender->DealTotalPrice);
            });
        }
    });
}
