/*
 * Fills a master table of merged bills and a detail table of the chainage items behind them. The
 * detail view filters on the master's current row, so a change of that row has to trigger a
 * refilter. Fill suspends this while it writes both tables, then picks the first bill and
 * refilters once.
 */
#include "gather/partition/TtpPegGclGatherData.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "gather/partition/TtpGatherGcl.h"

namespace
{
constexpr auto kInt = TndFieldType::Integer;
constexpr auto kText = TndFieldType::String;
constexpr auto kWide = TndFieldType::WideString;
constexpr auto kFloat = TndFieldType::Float;

// Quantity is the bill's own, but TotalPrice is the whole gathered amount of the chainage item,
// nested items included. An item of 1000 with two bills thus gives two rows of 1000, so this
// column must not be added up.
void writeRela(TndRowWriter& r, const TtpGatherGcl& gcl, const TtpGatherGclRela& rela)
{
    r.Int("DetailGclID", rela.Bills->ID());
    r.Int("GclID", gcl.ID);
    r.Int("PegXmjID", rela.PegNode->ID());
    r.Text("PegXmjCode", rela.PegNode->Code);
    r.Text("PegXmjName", rela.PegNode->Name);
    r.Text("PegXmjUnits", rela.PegNode->Units);
    r.Float("Quantity", rela.Bills->Quantity);
    // The amount of the chainage item the bill lies under.
    r.Float("TotalPrice", rela.PegNode->TotalPrice);
    r.Text("DrawingCode", rela.PegNode->DrawingCode);
}
} // namespace

TtpPegGclGatherData::TtpPegGclGatherData()
    : m_gather(QStringLiteral("nddGclGather"),
        { { "ID", kInt }, { "IndexCode", kWide, 50 }, { "B_Code", kText, 50 }, { "Name", kWide, 200 },
            { "Units", kWide, 20 }, { "Price", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat } },
        QStringLiteral("ndvGclGather"))
    , m_rela(QStringLiteral("nddGclRela"),
          { { "DetailGclID", kInt }, { "GclID", kInt }, { "PegXmjID", kInt }, { "PegXmjCode", kText, 50 },
              { "PegXmjName", kWide, 200 }, { "PegXmjUnits", kWide, 20 }, { "Quantity", kFloat },
              { "TotalPrice", kFloat }, { "Name", kWide, 255 }, { "DrawingCode", kWide, 255 } },
          QStringLiteral("ndvGclRela"))
{
    ndvGclGather().Open();
    ndvGclRela().Open();
    // With no current bill the filter hides all relation rows. The handlers capture this, so the
    // object must stay at its address.
    ndvGclRela().OnFilterRecord = [this](TndDataRecord* record, bool& allow) {
        const TndDataRecord* gcl = ndvGclGather().Current();
        allow = gcl && m_rela.Value(record, "GclID")->AsInteger() == m_gather.Value(gcl, "ID")->AsInteger();
    };
    ndvGclRela().SetFiltered(true);
    ndvGclGather().OnCurrentChanged = [this](TndDataRecord*) {
        // While Fill runs, the current row may move over half-written tables; filtering then would
        // be wasted work.
        if (!m_filling)
            ndvGclRela().Refilter();
    };
}

void TtpPegGclGatherData::Fill(const TtpGatherGclList& gcls)
{
    m_filling = true;
    // The flag must also drop when writing throws, or later changes of the current bill would no
    // longer refilter the relations.
    try {
        // Both refills are open together because each bill's relation rows are written right after
        // the bill.
        m_rela.Refill([&] {
            m_gather.Refill([&] {
                for (int i = 0; i < gcls.GetCount(); ++i) {
                    const TtpGatherGcl& gcl = *gcls.GetItem(i);
                    m_gather.Append([&](TndRowWriter& r) {
                        r.Int("ID", gcl.ID);
                        r.Text("IndexCode", gcl.IndexCode);
                        r.Text("B_Code", gcl.B_Code);
                        r.Text("Name", gcl.Name);
                        r.Text("Units", gcl.Units);
                        r.Float("Price", gcl.Price);
                        r.Float("Quantity", gcl.Quantity);
                        r.Float("TotalPrice", gcl.TotalPrice);
                    });
                    for (const TtpGatherGclRela& rela : gcl.Relas)
                        m_rela.Append([&](TndRowWriter& r) { writeRela(r, gcl, rela); });
                }
            });
        });
    } catch (...) {
        m_filling = false;
        throw;
    }
    m_filling = false;
    // An empty table gets -1, no current row. The Refilter after it does not depend on whether
    // setting the index raised OnCurrentChanged.
    ndvGclGather().SetCurrentIndex(ndvGclGather().RecordCount() > 0 ? 0 : -1);
    ndvGclRela().Refilter();
}
