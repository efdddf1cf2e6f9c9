#include "gather/partition/TtpSelectTenderData.h"

#include "dataset/TndDataRecord.h"

TtpSelectTenderData::TtpSelectTenderData()
    : m_tenders(QStringLiteral("nddTenders"), QStringLiteral("ndvTenders"),
        { { "ID", TndFieldType::Integer }, { "Name", TndFieldType::WideString, 255 },
            { "NodeCount", TndFieldType::Integer }, { "TotalPrice", TndFieldType::Float } })
{
}

void TtpSelectTenderData::Fill(const TtpSelectTenderList& tenders)
{
    m_tenders.Refill([&] {
        for (const auto& tender : tenders) {
            m_tenders.Append([&](TndDataRecord* r) {
                SetRecordInt(r, "ID", tender->ID);
                SetRecordText(r, "Name", tender->Name);
                SetRecordInt(r, "NodeCount", tender->NodeCount);
                SetRecordFloat(r, "TotalPrice", tender->DealTotalPrice);
            });
        }
    });
}
