/*
 * Keeps chainage items and their bills as a master and a detail table in memory, joined by the
 * bills row's PegID, which holds the item's ID. The constructor opens both views and ties them: a
 * new current item runs the bills filter again. Fill reloads both tables from the gathered nodes
 * in one pass, and m_filling holds the filter back until the rows are complete.
 */
#include "gather/partition/TtpPeg_GclData.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "gather/partition/TtpPegList.h"

namespace
{
constexpr auto kInt = TndFieldType::Integer;
constexpr auto kText = TndFieldType::String;
constexpr auto kWide = TndFieldType::WideString;
constexpr auto kFloat = TndFieldType::Float;
} // namespace

TtpPeg_GclData::TtpPeg_GclData()
    : m_peg(QStringLiteral("nddPeg"),
        { { "ID", kInt }, { "Code", kText, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
            { "TotalPrice", kFloat }, { "BeginPeg", kText, 50 }, { "BeginPegNum", kFloat }, { "EndPeg", kText, 50 },
            { "EndPegNum", kFloat }, { "DrawingCode", kWide, 255 }, { "Peg", kWide, 255 } },
        QStringLiteral("ndvPeg"))
    , m_gclBills(QStringLiteral("nddGclBills"),
          { { "ID", kInt }, { "PegID", kInt }, { "B_Code", kText, 50 }, { "Name", kWide, 200 }, { "Units", kText, 20 },
              { "Price", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat } },
          QStringLiteral("ndvGclBills"))
{
    ndvPeg().Open();
    ndvGclBills().Open();
    // The filter looks up the current item anew for each record, so it keeps no key that could go
    // stale. Without a current item it admits no bills at all. Both handlers capture this, so the
    // object must stay at its address while the views can call them.
    ndvGclBills().OnFilterRecord = [this](TndDataRecord* record, bool& allow) {
        const TndDataRecord* peg = ndvPeg().Current();
        allow = peg && m_gclBills.Value(record, "PegID")->AsInteger() == m_peg.Value(peg, "ID")->AsInteger();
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
        // The two refills are nested because one loop appends to both tables, each item followed
        // by its bills.
        m_gclBills.Refill([&] {
            m_peg.Refill([&] {
                for (const TtpPegNode* peg : pegs) {
                    const TtpGatherTreeNode* node = peg->Node();
                    m_peg.Append([&](TndRowWriter& r) {
                        r.Int("ID", node->ID());
                        r.Text("Code", node->Code);
                        r.Text("Name", node->Name);
                        r.Text("Units", node->Units);
                        r.Float("TotalPrice", peg->TotalPrice());
                        r.Text("BeginPeg", peg->BeginPeg());
                        r.Float("BeginPegNum", peg->BeginValue());
                        r.Text("EndPeg", peg->EndPeg());
                        r.Float("EndPegNum", peg->EndValue());
                        r.Text("Peg", node->Name);
                        r.Text("DrawingCode", node->DrawingCode);
                    });
                    for (const TtpGatherTreeNode* bills : peg->Bills()) {
                        m_gclBills.Append([&](TndRowWriter& r) {
                            r.Int("ID", bills->ID());
                            // Repeats the ID written to the item row above; the bills filter
                            // compares these two.
                            r.Int("PegID", node->ID());
                            r.Text("B_Code", bills->B_Code);
                            r.Text("Name", bills->Name);
                            r.Text("Units", bills->Units);
                            r.Float("Price", bills->Price);
                            r.Float("Quantity", bills->Quantity);
                            r.Float("TotalPrice", bills->TotalPrice);
                        });
                    }
                }
            });
        });
    } catch (...) {
        // Were the flag left set after a failure, the bills view would no longer follow the
        // current item.
        m_filling = false;
        throw;
    }
    m_filling = false;
    // An empty list has no first row, hence -1.
    ndvPeg().SetCurrentIndex(ndvPeg().RecordCount() > 0 ? 0 : -1);
    // Run here in any case, so the bills match the current item even if setting the index reported
    // no change.
    ndvGclBills().Refilter();
}
