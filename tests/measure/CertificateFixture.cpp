#include "tests/measure/CertificateFixture.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "platform/SqlDatabase.h"

#include <QDir>
#include <gtest/gtest.h>

// Rows form a tree through IDs: the second number is the parent, the third the next sibling, and
// -1 stands for none. Item 111 has parent 110 and next 114, 114 leads to 116, and 116 ends the
// chain. A row inserted by hand must be linked into its sibling chain as well as to its parent.
// Bill 124 differs in price from 122 and 123 by only 0.00000001, so an exact comparison separates
// it while a coarser one does not.
std::vector<BillRow> certificateLedger()
{
    const auto item = [](int id, int parent, int next, const char* code) {
        return BillRow { id, parent, next, QString::fromLatin1(code), {}, 0, 0, 0, 0 };
    };
    const auto bill = [](int id, int parent, int next, const char* bCode, double price) {
        return BillRow { id, parent, next, {}, QString::fromLatin1(bCode), price, 0, 0, 0 };
    };
    return {
        item(1, -1, 2, "1"),
        item(100, 1, 120, "1-1"),
        item(110, 100, -1, "1-1-1"),
        item(111, 110, 114, "1-1-1-1"),
        bill(112, 111, 113, "203-1", 10),
        bill(113, 111, -1, "203-2", 20),
        item(114, 110, 116, "1-1-1-2"),
        bill(115, 114, -1, "204-1", 5),
        item(116, 110, -1, "1-1-1-3"),
        item(117, 116, -1, "1-1-1-3-1"),
        bill(118, 117, -1, "208-1", 300),
        item(120, 1, -1, "1-2"),
        item(121, 120, -1, "1-2-1"),
        bill(122, 121, 123, "401-1", 12.5),
        bill(123, 121, 124, "401-1", 12.5),
        bill(124, 121, 125, "401-1", 12.50000001),
        bill(125, 121, -1, "402-1", 0),
        bill(126, 125, -1, "402-1-a", 5000),
        item(2, -1, -1, "2"),
        item(210, 2, -1, "2-1"),
        item(211, 210, -1, "2-1-1"),
        item(212, 211, -1, "2-1-1-1"),
        bill(213, 212, -1, "501-1", 80),
    };
}

// Works by UPDATE, so the ledger rows must already be in Main.dat; an ID without a row would
// simply change nothing.
void describeCertificateLedger(MeasureTender& tender)
{
    struct Text {
        int id;
        const char* name;
        const char* units;
        const char* drawing;
    };
    const Text texts[] = {
        { 1, "第一章", "", "" },
        { 100, "K1+000～K2+000 路基工程", "", "S-1" },
        { 110, "路基土石方", "", "" },
        { 111, "挖方", "", "" },
        { 112, "挖土方", "m3", "" },
        { 113, "挖石方", "m3", "" },
        { 114, "填方", "", "" },
        { 115, "填土", "m3", "" },
        { 116, "防护", "", "" },
        { 117, "挡土墙", "", "" },
        { 118, "浆砌片石", "m3", "" },
        { 120, "桥梁工程", "", "" },
        { 121, "小桥", "", "" },
        { 122, "混凝土", "m3", "" },
        { 123, "混凝土", "m3", "" },
        { 124, "混凝土", "m3", "" },
        { 125, "钢筋", "t", "" },
        { 126, "钢筋", "t", "" },
        { 2, "第二章", "", "" },
        { 210, "隧道工程", "", "" },
        { 211, "洞身", "", "" },
        { 212, "开挖", "", "" },
        { 213, "洞身开挖", "m3", "" },
    };
    SqlDatabase db = SqlDatabase::open(QDir(tender.folder.path()).filePath(QStringLiteral("Main.dat")));
    SqlTransaction transaction(db);
    for (const Text& text : texts) {
        // Turns an empty text into an invalid QVariant, so a missing unit or drawing is not passed
        // as an empty string. Name is passed directly, since every row has one.
        const auto optional = [](const char* s) { return *s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
        db.execute(QStringLiteral("UPDATE Bills SET Name = ?, Units = ?, DrawingCode = ? WHERE ID = ?"),
            { QString::fromUtf8(text.name), optional(text.units), optional(text.drawing), text.id });
    }
    // One commit after the loop covers all the updates together.
    transaction.commit();
}

// Needs the open stage, so call it after open(), which does not measure by itself. Total prices
// are given independently of the quantities: 1.5 at 10 does make 15, but bill 122 has 10.4 where
// 1.2345 at 12.5 would make about 15.43. The two totals of 10.4 show where rounding happens:
// rounded singly to whole numbers they add up to 20, while their sum 20.8 rounds to 21. BG-3
// occurs on both 122 and 123, so joining their codes meets a duplicate.
void measureCertificateLedger(MeasureTender& tender)
{
    putStage(tender, 112, { { "GatherQuantity", 1.5 }, { "GatherTotalPrice", 15 }, { "QcBGLCode", "BG-1" } });
    putStage(tender, 113, { { "GatherQuantity", 2 }, { "GatherTotalPrice", 40 }, { "PcBGLCode", "BG-2" } });
    putStage(tender, 115, { { "GatherQuantity", 0 }, { "GatherTotalPrice", 0 } });
    putStage(tender, 118, { { "GatherQuantity", 1 }, { "GatherTotalPrice", 300 } });
    putStage(tender, 122, { { "GatherQuantity", 1.2345 }, { "GatherTotalPrice", 10.4 }, { "QcBGLCode", "BG-3" } });
    putStage(tender, 123, { { "GatherQuantity", 1.0004 }, { "GatherTotalPrice", 10.4 }, { "QcBGLCode", "BG-4;BG-3" } });
    putStage(tender, 124, { { "GatherQuantity", 2 }, { "GatherTotalPrice", 25 } });
    putStage(tender, 126, { { "GatherQuantity", 0.1 }, { "GatherTotalPrice", 500 } });
    putStage(tender, 213, { { "GatherQuantity", 10 }, { "GatherTotalPrice", 800 } });
}

// Loads the phase properties from the period database at once, so the tender must already be open.
FakeZJJLOwner::FakeZJJLOwner(MeasureTender& tender)
    : m_tender(tender)
    , m_properties(std::make_unique<TPhaseProperties>(tender.phaseDb))
{
    m_properties->Load();
}

CertificateTender::CertificateTender(RoundingDigits digits)
    : tender(digits)
{
    tender.writeLedger(certificateLedger());
    describeCertificateLedger(tender);
}

CertificateTender::~CertificateTender()
{
    // The certificate data was built on the owner, so it goes first; the tender, a member, is
    // destroyed after this body.
    data.reset();
    owner.reset();
}

void CertificateTender::open()
{
    tender.open();
    // A prefix set on an earlier owner is carried over to the new one; on the first open there is
    // none. phaseIndex and readOnly are not carried over and return to 4 and false.
    const QString preText = owner ? owner->preText : QString();
    owner = std::make_unique<FakeZJJLOwner>(tender);
    owner->preText = preText;
    data = std::make_unique<TZJJLData>(*owner);
    data->Open(tender.phaseDb);
}

void CertificateTender::saveAndReopen()
{
    // Everything is saved before anything is closed. The certificates and their owner are then
    // released before the tender closes, because they work on its period database. Requires an
    // earlier open(), as owner and data are used unchecked.
    data->Save();
    tender.billsData->Save();
    tender.stage->Save();
    const QString preText = owner->preText;
    data.reset();
    owner.reset();
    tender.close();
    tender.open();
    owner = std::make_unique<FakeZJJLOwner>(tender);
    owner->preText = preText;
    data = std::make_unique<TZJJLData>(*owner);
    data->Open(tender.phaseDb);
}

TndDataRecord* CertificateTender::certificate(int id) const
{
    return data->nddZJJL().FindKey(QStringLiteral("idxID"), id);
}

QString CertificateTender::text(int id, const char* field) const
{
    const TndDataRecord* record = certificate(id);
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function returning
    // void. A missing certificate is reported and the test goes on with an empty text.
    EXPECT_NE(record, nullptr) << "certificate " << id;
    return record ? record->ValueByName(QLatin1String(field))->AsString() : QString();
}

void CertificateTender::type(int id, const char* field, const QString& text)
{
    TndDataView& view = data->ndvZJJL();
    const int row = view.IndexOfRecord(certificate(id));
    const TndViewColumn* column = view.FindColumn(QLatin1String(field));
    // These checks end only this function, not the calling test: the failure is recorded, nothing
    // is typed, and the test continues.
    ASSERT_GE(row, 0);
    ASSERT_NE(column, nullptr);
    view.SetCellText(row, column->Index(), text);
}

QStringList CertificateTender::details() const
{
    // A detail row with ID 3 for bill 112 gives "3:112", so one list comparison checks the IDs,
    // the bills and their order.
    QStringList rows;
    const TndDataSet& detail = data->nddZJJLDetail();
    for (int i = 0; i < detail.RecordCount(); ++i)
        rows << QStringLiteral("%1:%2")
                    .arg(detail.Records(i)->ValueByName(QStringLiteral("ID"))->AsInteger())
                    .arg(detail.Records(i)->ValueByName(QStringLiteral("BillsID"))->AsInteger());
    return rows;
}
