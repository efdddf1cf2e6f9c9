#include "gather/partition/TtpPegGclGatherData.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "gather/partition/TtpGatherGcl.h"

namespace
{
constexpr auto kInt = TndFieldType::Integer;
constexpr auto kText = TndFieldType::String;
constexpr auto kWide = TndFieldType::WideString;
constexpr auto kFloat = TndFieldType::Float;

void writeRela(TndDataRecord* r, const TtpGatherGcl& gcl, const TtpGatherGclRela& rela)
{
    SetRecordInt(r, "DetailGclID", rela.Bills->ID());
    SetRecordInt(r, "GclID", gcl.ID);
    SetRecordInt(r, "PegXmjID", rela.PegNode->ID());
    SetRecordText(r, "PegXmjCode", rela.PegNode->Code);
    SetRecordText(r, "PegXmjName", rela.PegNode->Name);
    SetRecordText(r, "PegXmjUnits", rela.PegNode->Units);
    SetRecordFloat(r, "Quantity", rela.Bills->Quantity);
    // The amount of the chainage item the bill lies under.
    SetRecordFloat(r, "TotalPrice", rela.PegNode->TotalPrice);
    SetRecordText(r, "DrawingCode", rela.PegNode->DrawingCode);
}
} // namespace

TtpPegGclGatherData::TtpPegGclGatherData()
    : m_gather(QStringLiteral("nddGclGather"), QStringLiteral("ndvGclGather"),
        { { "ID", kInt }, { "IndexCode", kWide, 50 }, { "B_Code", kText, 50 }, { "Name", kWide, 200 },
            { "Units", kWide, 20 }, { "Price", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat } })
    , m_rela(QStringLiteral("nddGclRela"), QStringLiteral("ndvGclRela"),
          { { "DetailGclID", kInt }, { "GclID", kInt }, { "PegXmjID", kInt }, { "PegXmjCode", kText, 50 },
              { "PegXmjName", kWide, 200 }, { "PegXmjUnits", kWide, 20 }, { "Quantity", kFloat },
              { "TotalPrice", kFloat }, { "Name", kWide, 255 }, { "DrawingCode", kWide, 255 } })
{
    ndvGclRela().OnFilterRecord = [this](TndDataRecord* record, bool& allow) {
        const TndDataRecord* gcl = ndvGclGather().Current();
        allow = gcl && RecordInt(record, "GclID") == RecordInt(gcl, "ID");
    };
    ndvGclRela().SetFiltered(true);
    ndvGclGather().OnCurrentChanged = [this](TndDataRecord*) {
        if (!m_filling)
            ndvGclRela().Refilter();
    };
}

void TtpPegGclGatherData::Fill(const TtpGatherGclList& gcls)
{
    m_filling = true;
    try {
        m_rela.Refill([&] {
            m_gather.Refill([&] {
                for (int i = 0; i < gcls.GetCount(); ++i) {
                    const TtpGatherGcl& gcl = *gcls.GetItem(i);
                    m_gather.Append([&](TndDataRecord* r) {
                        SetRecordInt(r, "ID", gcl.ID);
                        SetRecordText(r, "IndexCode", gcl.IndexCode);
                        SetRecordText(r, "B_Code", gcl.B_Code);
                        SetRecordText(r, "Name", gcl.Name);
                        SetRecordText(r, "Units", gcl.Units);
                        SetRecordFloat(r, "Price", gcl.Price);
                        SetRecordFloat(r, "Quantity", gcl.Quantity);
                        SetRecordFloat(r, "TotalPrice", gcl.TotalPrice);
                    });
                    for (const TtpGatherGclRela& rela : gcl.Relas)
                        m_rela.Append([&](TndDataRecord* r) { writeRela(r, gcl, rela); });
                }
            });
        });
    } catch (...) {
        m_filling = false;
        throw;
    }
    m_filling = false;
    ndvGclGather().SetCurrentIndex(ndvGclGather().RecordCount() > 0 ? 0 : -1);
    ndvGclRela().Refilter();
}
