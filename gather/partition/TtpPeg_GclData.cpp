#include "gather/partition/TtpPeg_GclData.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "gather/partition/TtpPegList.h"

namespace
{
constexpr auto kInt = TndFieldType::Integer;
constexpr auto kText = TndFieldType::String;
constexpr auto kWide = TndFieldType::WideString;
constexpr auto kFloat = TndFieldType::Float;
} // namespace

TtpPeg_GclData::TtpPeg_GclData()
    : m_peg(QStringLiteral("nddPeg"), QStringLiteral("ndvPeg"),
        { { "ID", kInt }, { "Code", kText, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
            { "TotalPrice", kFloat }, { "BeginPeg", kText, 50 }, { "BeginPegNum", kFloat }, { "EndPeg", kText, 50 },
            { "EndPegNum", kFloat }, { "DrawingCode", kWide, 255 }, { "Peg", kWide, 255 } })
    , m_gclBills(QStringLiteral("nddGclBills"), QStringLiteral("ndvGclBills"),
          { { "ID", kInt }, { "PegID", kInt }, { "B_Code", kText, 50 }, { "Name", kWide, 200 }, { "Units", kText, 20 },
              { "Price", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat } })
{
    ndvGclBills().OnFilterRecord = [this](TndDataRecord* record, bool& allow) {
        const TndDataRecord* peg = ndvPeg().Current();
        allow = peg && RecordInt(record, "PegID") == RecordInt(peg, "ID");
    };
    ndvGclBills().SetFiltered(true);
    ndvPeg().OnCurrentChanged = [this](TndDataRecord*) { refilterBills(); };
}

void TtpPeg_GclData::refilterBills()
{
    if (!m_filling)
        ndvGclBills().Refilter();
}

void TtpPeg_GclData::Fill(const QList<TtpPegNode*>& pegs)
{
    m_filling = true;
    try {
        m_gclBills.Refill([&] {
            m_peg.Refill([&] {
                for (const TtpPegNode* peg : pegs) {
                    const TtpGatherTreeNode* node = peg->Node();
                    m_peg.Append([&](TndDataRecord* r) {
                        SetRecordInt(r, "ID", node->ID());
                        SetRecordText(r, "Code", node->Code);
                        SetRecordText(r, "Name", node->Name);
                        SetRecordText(r, "Units", node->Units);
                        SetRecordFloat(r, "TotalPrice", peg->TotalPrice());
                        SetRecordText(r, "BeginPeg", peg->BeginPeg());
                        SetRecordFloat(r, "BeginPegNum", peg->BeginValue());
                        SetRecordText(r, "EndPeg", peg->EndPeg());
                        SetRecordFloat(r, "EndPegNum", peg->EndValue());
                        SetRecordText(r, "Peg", node->Name);
                        SetRecordText(r, "DrawingCode", node->DrawingCode);
                    });
                    for (const TtpGatherTreeNode* bills : peg->Bills()) {
                        m_gclBills.Append([&](TndDataRecord* r) {
                            SetRecordInt(r, "ID", bills->ID());
                            SetRecordInt(r, "PegID", node->ID());
                            SetRecordText(r, "B_Code", bills->B_Code);
                            SetRecordText(r, "Name", bills->Name);
                            SetRecordText(r, "Units", bills->Units);
                            SetRecordFloat(r, "Price", bills->Price);
                            SetRecordFloat(r, "Quantity", bills->Quantity);
                            SetRecordFloat(r, "TotalPrice", bills->TotalPrice);
                        });
                    }
                }
            });
        });
    } catch (...) {
        m_filling = false;
        throw;
    }
    m_filling = false;
    ndvPeg().SetCurrentIndex(ndvPeg().RecordCount() > 0 ? 0 : -1);
    ndvGclBills().Refilter();
}
