// The intermediate certificates: the three rebuilds over a measured period,
// the history of typed fields across rebuilds, default numbers and texts, the
// upgrade of old certificates, look-ups and sums.

#include "measure/certificates/TZJJLData.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/ledger/TBillsData.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TPhaseProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TStageRecord.h"
#include "tests/measure/CertificateFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QMap>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{

// One certificate as its columns read: the fields a test compares.
struct Expected {
    int id;
    int billsID;
    int type;
    const char* billsCode;
    const char* code;
    const char* bglCode;
    const char* pegName;
    const char* beginPeg;
    const char* endPeg;
    const char* fbfxName;
    const char* unitName;
    const char* drawingCode;
};

void expectCertificates(const CertificateTender& t, std::initializer_list<Expected> expected)
{
    ASSERT_EQ(t.zjjl().nddZJJL().RecordCount(), int(expected.size()));
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::Message() << "certificate " << e.id);
        const TndDataRecord* record = t.certificate(e.id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->ValueByName(QStringLiteral("BillsID"))->AsInteger(), e.billsID);
        EXPECT_EQ(record->ValueByName(QStringLiteral("Type"))->AsInteger(), e.type);
        EXPECT_EQ(t.text(e.id, "BillsCode"), QString::fromUtf8(e.billsCode));
        EXPECT_EQ(t.text(e.id, "Code"), QString::fromUtf8(e.code));
        EXPECT_EQ(t.text(e.id, "BGLCode"), QString::fromUtf8(e.bglCode));
        EXPECT_EQ(t.text(e.id, "PegName"), QString::fromUtf8(e.pegName));
        EXPECT_EQ(t.text(e.id, "BeginPeg"), QString::fromUtf8(e.beginPeg));
        EXPECT_EQ(t.text(e.id, "EndPeg"), QString::fromUtf8(e.endPeg));
        EXPECT_EQ(t.text(e.id, "FBFXName"), QString::fromUtf8(e.fbfxName));
        EXPECT_EQ(t.text(e.id, "UnitName"), QString::fromUtf8(e.unitName));
        EXPECT_EQ(t.text(e.id, "DrawingCode"), QString::fromUtf8(e.drawingCode));
        EXPECT_EQ(t.text(e.id, "CertificateCode"), QString());
    }
}

class Certificates : public testing::Test
{
protected:
    Certificates()
    {
        t.open();
        t.owner->preText = QStringLiteral("A3");
        measureCertificateLedger(t.tender);
    }

    ScriptedInteraction ui;
    CertificateTender t;
};

} // namespace

TEST_F(Certificates, ByWorkBreakdownItemOnePerMeasuredLowestItem)
{
    t.zjjl().BuildByXmj();
    const char* road = "K1+000～K2+000 路基工程";
    expectCertificates(t,
        {
            { 1, 111, 0, "1-1-1-1", "A3-4-1", "BG-1;BG-2", road, "K1+000", "K2+000", "路基土石方,", "挖方", "S-1" },
            // Three levels below its chainage item: both levels between.
            { 2, 117, 0, "1-1-1-3-1", "A3-4-2", "", road, "K1+000", "K2+000", "路基土石方,防护,", "挡土墙", "S-1" },
            // No chainage item: the names at levels 2 and 3.
            { 3, 121, 0, "1-2-1", "A3-4-3", "BG-3;BG-4", "", "", "", "小桥", "小桥", "" },
            { 4, 212, 0, "2-1-1-1", "A3-4-4", "", "", "", "", "洞身,开挖", "开挖", "" },
        });
    // 填方 (114) measured nothing and has no certificate.
    EXPECT_EQ(t.details(), QStringList({ "1:111", "2:117", "3:121", "4:212" }));
    EXPECT_EQ(t.owner->PhaseProperties().GetZjjlVersion(), 1);
}

TEST_F(Certificates, ByBillOnePerMeasuredBill)
{
    t.zjjl().BuildByGcl();
    expectCertificates(t,
        {
            { 1, 112, 1, "203-1", "A3-4-1", "BG-1", "挖方", "K1+000", "K2+000", "", "挖土方", "S-1" },
            { 2, 113, 1, "203-2", "A3-4-2", "BG-2", "挖方", "K1+000", "K2+000", "", "挖石方", "S-1" },
            { 3, 118, 1, "208-1", "A3-4-3", "", "挡土墙", "K1+000", "K2+000", "", "浆砌片石", "S-1" },
            { 4, 122, 1, "401-1", "A3-4-4", "BG-3", "小桥", "", "", "", "混凝土", "" },
            { 5, 123, 1, "401-1", "A3-4-5", "BG-4;BG-3", "小桥", "", "", "", "混凝土", "" },
            { 6, 124, 1, "401-1", "A3-4-6", "", "小桥", "", "", "", "混凝土", "" },
            { 7, 126, 1, "402-1-a", "A3-4-7", "", "钢筋", "", "", "", "钢筋", "" },
            { 8, 213, 1, "501-1", "A3-4-8", "", "开挖", "", "", "", "洞身开挖", "" },
        });
    EXPECT_EQ(t.owner->PhaseProperties().GetZjjlVersion(), 1);
}

TEST_F(Certificates, GatheredGroupsLikeBillsUnderTheTickedNode)
{
    putBills(t.tender, 121, { { "IsGatherZJJL", true } });
    t.zjjl().BuildGathered();
    expectCertificates(t,
        {
            // Unticked bills gather under themselves.
            { 1, 112, 2, "203-1", "A3-4-1", "BG-1", "", "K1+000", "K2+000", "挖土方", "", "S-1" },
            { 2, 113, 2, "203-2", "A3-4-2", "", "", "K1+000", "K2+000", "挖石方", "", "S-1" },
            { 3, 118, 2, "208-1", "A3-4-3", "", "", "K1+000", "K2+000", "浆砌片石", "", "S-1" },
            // 122 and 123 share code, name, unit and price; 124's price
            // differs in the last digit.
            { 4, 122, 2, "401-1", "A3-4-4", "BG-3;BG-4", "", "", "", "小桥", "", "" },
            { 5, 124, 2, "401-1", "A3-4-5", "", "", "", "", "小桥", "", "" },
            { 6, 126, 2, "402-1-a", "A3-4-6", "", "", "", "", "小桥", "", "" },
            { 7, 213, 2, "501-1", "A3-4-7", "", "", "", "", "洞身开挖", "", "" },
        });
    EXPECT_EQ(t.details(), QStringList({ "1:112", "2:113", "3:118", "4:122", "4:123", "5:124", "6:126", "7:213" }));
    const TndDataRecord* group = t.certificate(4);
    EXPECT_EQ(group->ValueByName(QStringLiteral("GatherBillsID"))->AsInteger(), 121);
    EXPECT_EQ(group->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("混凝土"));
    EXPECT_EQ(group->ValueByName(QStringLiteral("Units"))->AsString(), QStringLiteral("m3"));
    EXPECT_EQ(group->ValueByName(QStringLiteral("Price"))->AsFloat(), 12.5);
    EXPECT_EQ(t.certificate(5)->ValueByName(QStringLiteral("Price"))->AsFloat(), 12.50000001);
    EXPECT_EQ(t.owner->PhaseProperties().GetZjjlVersion(), 2);
}

TEST_F(Certificates, TypedFieldsComeBackAfterARebuildOfTheSameKind)
{
    t.zjjl().BuildByXmj();
    t.type(3, "CertificateCode", QStringLiteral("JG-小桥"));
    t.type(3, "PegName", QStringLiteral("K3+100"));
    t.type(1, "Code", QStringLiteral("自编-1"));
    // A new measured item comes first in tree order: the numbers move on.
    putStage(t.tender, 115, { { "GatherQuantity", 1 }, { "GatherTotalPrice", 5 } });
    t.zjjl().BuildByXmj();
    ASSERT_EQ(t.text(4, "UnitName"), QStringLiteral("小桥"));
    EXPECT_EQ(t.text(4, "CertificateCode"), QStringLiteral("JG-小桥"));
    EXPECT_EQ(t.text(4, "PegName"), QStringLiteral("K3+100"));
    EXPECT_EQ(t.text(4, "Code"), QStringLiteral("A3-4-4"));
    EXPECT_EQ(t.text(1, "Code"), QStringLiteral("自编-1"));
    EXPECT_EQ(t.text(2, "Code"), QStringLiteral("A3-4-2"));
    // Another kind of certificate of the same bill keeps its own history.
    t.zjjl().BuildByGcl();
    for (int id = 1; id <= t.zjjl().nddZJJL().RecordCount(); ++id)
        EXPECT_EQ(t.text(id, "CertificateCode"), QString()) << id;
}

TEST_F(Certificates, TypedFieldsOfAGroupComeBackAfterAGatheredRebuild)
{
    putBills(t.tender, 121, { { "IsGatherZJJL", true } });
    t.zjjl().BuildGathered();
    t.type(4, "FormulaMemo", QStringLiteral("2×12.5"));
    t.type(5, "RelaFile", QStringLiteral("附件5"));
    t.zjjl().BuildGathered();
    EXPECT_EQ(t.text(4, "FormulaMemo"), QStringLiteral("2×12.5"));
    EXPECT_EQ(t.text(4, "RelaFile"), QString());
    // The history tells the two prices apart.
    EXPECT_EQ(t.text(5, "RelaFile"), QStringLiteral("附件5"));
    EXPECT_EQ(t.text(5, "FormulaMemo"), QString());
}

TEST_F(Certificates, AClearedFieldStaysClearedAfterARebuild)
{
    t.zjjl().BuildByXmj();
    t.type(1, "PegName", QString());
    t.zjjl().BuildByXmj();
    EXPECT_EQ(t.text(1, "PegName"), QString());
    EXPECT_EQ(t.text(1, "BeginPeg"), QStringLiteral("K1+000"));
}

TEST_F(Certificates, ReadOnlyPeriodKeepsNoHistory)
{
    t.zjjl().BuildByXmj();
    t.owner->readOnly = true;
    t.type(1, "CertificateCode", QStringLiteral("JG-1"));
    EXPECT_EQ(t.text(1, "CertificateCode"), QStringLiteral("JG-1"));
    EXPECT_EQ(t.zjjl().nddHistory().RecordCount(), 0);
}

TEST_F(Certificates, DeletingACertificateForgetsItsHistory)
{
    putBills(t.tender, 121, { { "IsGatherZJJL", true } });
    t.zjjl().BuildGathered();
    t.type(4, "CertificateCode", QStringLiteral("JG-4"));
    t.type(6, "CertificateCode", QStringLiteral("JG-6"));
    ASSERT_EQ(t.zjjl().nddHistory().RecordCount(), 2);
    TndDataView& view = t.zjjl().ndvZJJL();
    ASSERT_TRUE(view.DeleteRecord(t.certificate(4)));
    // Only the group's own history goes; its details stay until a rebuild.
    EXPECT_EQ(t.zjjl().nddHistory().RecordCount(), 1);
    EXPECT_EQ(t.details().count(QStringLiteral("4:122")), 1);
    t.zjjl().BuildGathered();
    EXPECT_EQ(t.text(4, "CertificateCode"), QString());
    EXPECT_EQ(t.text(6, "CertificateCode"), QStringLiteral("JG-6"));
}

TEST_F(Certificates, DefaultNumbers)
{
    struct Case {
        const char* preText;
        int period;
        int n;
        const char* code;
    };
    const Case cases[] = {
        { "", 4, 1, "4-1" },
        { "A3", 4, 7, "A3-4-7" },
        { "A3-", 4, 7, "A3-4-7" },
        { "中间计量", 12, 30, "中间计量-12-30" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preText);
        t.owner->preText = QString::fromUtf8(c.preText);
        t.owner->phaseIndex = c.period;
        EXPECT_EQ(t.zjjl().DefaultCode(c.n), QString::fromUtf8(c.code));
    }
}

TEST_F(Certificates, FindByBills)
{
    putBills(t.tender, 121, { { "IsGatherZJJL", true } });
    t.zjjl().BuildGathered();
    EXPECT_EQ(t.zjjl().FindByBills(123), t.certificate(4));
    EXPECT_EQ(t.zjjl().FindByBills(124), t.certificate(5));
    EXPECT_EQ(t.zjjl().FindByBills(121), nullptr);
    EXPECT_EQ(t.zjjl().FindByBills(115), nullptr);
}

TEST_F(Certificates, SumStageFieldRoundsEachAdditionWithItsDigits)
{
    putBills(t.tender, 121, { { "IsGatherZJJL", true } });
    t.zjjl().BuildGathered();
    // 1.2345 + 1.0004 with three quantity decimals after each addition.
    EXPECT_DOUBLE_EQ(t.zjjl().SumStageField(t.certificate(4), QStringLiteral("GatherQuantity")), 2.235);
    // 10.4 + 10.4 with the amount digits (none): 10, then 20.
    EXPECT_DOUBLE_EQ(t.zjjl().SumStageField(t.certificate(4), QStringLiteral("GatherTotalPrice")), 20);
    EXPECT_DOUBLE_EQ(t.zjjl().SumStageField(t.certificate(7), QStringLiteral("GatherTotalPrice")), 800);
    EXPECT_DOUBLE_EQ(t.zjjl().SumStageField(nullptr, QStringLiteral("GatherTotalPrice")), 0);
}

TEST_F(Certificates, LocateBillsOfCurrent)
{
    t.zjjl().BuildByGcl();
    TndDataView& view = t.zjjl().ndvZJJL();
    TndDataRecord* seen = nullptr;
    t.zjjl().OnCurrentChanged = [&seen](TndDataRecord* record) { seen = record; };
    view.SetCurrentIndex(view.IndexOfRecord(t.certificate(3)));
    EXPECT_EQ(seen, t.certificate(3));
    t.zjjl().LocateBillsOfCurrent();
    EXPECT_EQ(t.tender.measure->ndvBillsMeasure().Current(), t.tender.bills(118));
}

TEST_F(Certificates, SaveAndReopenKeepCertificatesDetailsAndHistory)
{
    putBills(t.tender, 121, { { "IsGatherZJJL", true } });
    t.zjjl().BuildGathered();
    t.type(4, "CertificateCode", QStringLiteral("JG-4"));
    QStringList before;
    for (int id = 1; id <= 7; ++id)
        for (const QString& field : TZJJLData::EditableFields())
            before << t.text(id, field.toLatin1().constData());
    const QStringList details = t.details();
    t.saveAndReopen();
    QStringList after;
    for (int id = 1; id <= 7; ++id)
        for (const QString& field : TZJJLData::EditableFields())
            after << t.text(id, field.toLatin1().constData());
    EXPECT_EQ(after, before);
    EXPECT_EQ(t.details(), details);
    EXPECT_EQ(t.zjjl().nddHistory().RecordCount(), 1);
    EXPECT_EQ(t.owner->PhaseProperties().GetZjjlVersion(), 2);
    t.zjjl().BuildGathered();
    EXPECT_EQ(t.text(4, "CertificateCode"), QStringLiteral("JG-4"));
}

TEST_F(Certificates, ARebuildOverSavedCertificatesRenumbersAndDropsWhatWentAway)
{
    t.zjjl().BuildByGcl();
    t.saveAndReopen();
    // Built again unchanged, nothing is to be written.
    t.zjjl().BuildByGcl();
    EXPECT_FALSE(t.zjjl().nddZJJL().HasChanges());
    EXPECT_FALSE(t.zjjl().nddZJJLDetail().HasChanges());

    // 112 is measured no longer: every certificate after it moves up one.
    putStage(t.tender, 112, { { "GatherQuantity", 0 }, { "GatherTotalPrice", 0 } });
    t.zjjl().BuildByGcl();
    t.saveAndReopen();
    ASSERT_EQ(t.zjjl().nddZJJL().RecordCount(), 7);
    EXPECT_EQ(t.text(1, "BillsCode"), QStringLiteral("203-2"));
    EXPECT_EQ(t.text(1, "BGLCode"), QStringLiteral("BG-2"));
    EXPECT_EQ(t.text(7, "BillsCode"), QStringLiteral("501-1"));
    EXPECT_EQ(t.text(7, "Code"), QStringLiteral("A3-4-7"));
    EXPECT_EQ(t.certificate(8), nullptr);
    QStringList details = t.details();
    details.sort();
    EXPECT_EQ(details, QStringList({ "1:113", "2:118", "3:122", "4:123", "5:124", "6:126", "7:213" }));

    // Another kind over the same rows: the fields of the other kind are gone.
    putBills(t.tender, 121, { { "IsGatherZJJL", true } });
    t.zjjl().BuildGathered();
    t.saveAndReopen();
    ASSERT_EQ(t.text(3, "Name"), QStringLiteral("混凝土"));
    t.zjjl().BuildByXmj();
    t.saveAndReopen();
    ASSERT_EQ(t.zjjl().nddZJJL().RecordCount(), 4);
    EXPECT_EQ(t.text(1, "BillsCode"), QStringLiteral("1-1-1-1"));
    EXPECT_EQ(t.text(1, "FBFXName"), QStringLiteral("路基土石方,"));
    for (int id = 1; id <= 4; ++id) {
        SCOPED_TRACE(id);
        const TndDataRecord* certificate = t.certificate(id);
        EXPECT_EQ(certificate->ValueByName(QStringLiteral("Type"))->AsInteger(), 0);
        for (const char* field : { "GatherBillsID", "B_Code", "Name", "Units", "Price" })
            EXPECT_TRUE(certificate->ValueByName(QLatin1String(field))->IsNull()) << field;
    }
}

// ---- certificates of a period made before versions were kept ----------------------

namespace
{

class OldCertificates : public testing::Test
{
protected:
    OldCertificates()
    {
        SqlDatabase db = SqlDatabase::open(QDir(t.tender.folder.path()).filePath(QStringLiteral("Phase1.dat")));
        db.execute(QStringLiteral("INSERT INTO ZJJL (ID, BillsID, Type, Code, CertificateCode, BGLCode, PegName, "
                                  "FBFXName, BeginPeg, EndPeg, UnitName, DrawingCode, RelaFile) "
                                  "VALUES (1, 111, 0, 'old-1', 'JG-01', 'x', 'old', 'old', 'B', 'E', 'old', 'old', "
                                  "'f.pdf'), (2, 122, 1, 'old-2', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                                  "NULL)"));
    }

    ScriptedInteraction ui;
    CertificateTender t;
};

} // namespace

TEST_F(OldCertificates, AreDescribedAgainAndTheirTypedTextsKeptOnce)
{
    t.tender.open();
    measureCertificateLedger(t.tender);
    t.owner = std::make_unique<FakeZJJLOwner>(t.tender);
    t.owner->preText = QStringLiteral("A3");
    t.data = std::make_unique<TZJJLData>(*t.owner);
    t.data->Open(t.tender.phaseDb);

    EXPECT_EQ(t.owner->PhaseProperties().GetZJJLPreText(), QStringLiteral("A3"));
    EXPECT_EQ(t.text(1, "PegName"), QStringLiteral("K1+000～K2+000 路基工程"));
    EXPECT_EQ(t.text(1, "FBFXName"), QStringLiteral("路基土石方,"));
    EXPECT_EQ(t.text(1, "UnitName"), QStringLiteral("挖方"));
    EXPECT_EQ(t.text(1, "DrawingCode"), QStringLiteral("S-1"));
    EXPECT_EQ(t.text(1, "BGLCode"), QStringLiteral("BG-1;BG-2"));
    // Stations and numbers stay.
    EXPECT_EQ(t.text(1, "BeginPeg"), QStringLiteral("B"));
    EXPECT_EQ(t.text(1, "Code"), QStringLiteral("old-1"));
    EXPECT_EQ(t.text(2, "PegName"), QStringLiteral("小桥"));
    // The typed texts went into the history: a rebuild gives them back.
    EXPECT_EQ(t.zjjl().nddHistory().RecordCount(), 2);
    EXPECT_EQ(t.owner->PhaseProperties().GetZjjlVersion(), 1);
    // Before any detail rows the certificates are found by their bills.
    EXPECT_EQ(t.zjjl().FindByBills(122), t.certificate(2));

    // What the user types afterwards survives the next open.
    t.type(1, "PegName", QStringLiteral("改"));
    t.saveAndReopen();
    EXPECT_EQ(t.text(1, "PegName"), QStringLiteral("改"));

    t.zjjl().BuildByXmj();
    EXPECT_EQ(t.text(1, "CertificateCode"), QStringLiteral("JG-01"));
    EXPECT_EQ(t.text(1, "RelaFile"), QStringLiteral("f.pdf"));
}

// ---- certificates document bills only ---------------------------------------------

namespace
{

// Changes the certificate tender's ledger in its main database before it is
// opened, in one transaction.
void changeLedger(CertificateTender& t, std::initializer_list<QString> statements)
{
    SqlDatabase db = SqlDatabase::open(QDir(t.tender.folder.path()).filePath(QStringLiteral("Main.dat")));
    SqlTransaction transaction(db);
    for (const QString& statement : statements)
        db.execute(statement);
    transaction.commit();
}

// The certificate ledger with, after its two chapters, items of the ledger
// template whose leaves are no bills, each measured in the period:
//   7 "7" 价格调整
//     71 "7-2" 价格指数调差                  the template's own leaf
//   15 "15" 奖励
//     150 "JL" 奖励 左幅
//       151 JL-1 奖励金                       a sub-item with a bill code
//   16 "16" 发包人索赔（扣减）
//     162 罚款明细                            priced, without any code
//     160 "FK" 违约
//       161 FK-1 违约扣款 (天)
class CertificatesBesideTheTemplatesOtherItems : public testing::Test
{
protected:
    CertificatesBesideTheTemplatesOtherItems()
    {
        addItemsOutsideTheBills();
        t.open();
        t.owner->preText = QStringLiteral("A3");
        measureCertificateLedger(t.tender);
        putStage(t.tender, 71, { { "GatherQuantity", 1 }, { "GatherTotalPrice", 1500 } });
        putStage(t.tender, 151, { { "GatherQuantity", 1 }, { "GatherTotalPrice", 6000 } });
        putStage(t.tender, 161, { { "GatherQuantity", 2 }, { "GatherTotalPrice", 6300 } });
        putStage(t.tender, 162, { { "GatherQuantity", 1 }, { "GatherTotalPrice", 4500 } });
    }

    void addItemsOutsideTheBills()
    {
        changeLedger(t,
            { QStringLiteral("UPDATE Bills SET NextSiblingID = 7 WHERE ID = 2"),
                QStringLiteral("INSERT INTO Bills (ID, ParentID, NextSiblingID, Code, B_Code, Name, Units, Price, "
                               "CalcType) VALUES "
                               "(7, -1, 15, '7', NULL, '价格调整', NULL, NULL, 0), "
                               "(71, 7, -1, '7-2', NULL, '价格指数调差', NULL, 1500, 0), "
                               "(15, -1, 16, '15', NULL, '奖励', NULL, NULL, 0), "
                               "(150, 15, -1, 'JL', NULL, '奖励 左幅', NULL, NULL, 0), "
                               "(151, 150, -1, NULL, 'JL-1', '奖励金', '项', 6000, 0), "
                               "(16, -1, -1, '16', NULL, '发包人索赔（扣减）', NULL, NULL, 0), "
                               "(162, 16, 160, NULL, NULL, '罚款明细', '项', 4500, 0), "
                               "(160, 16, -1, 'FK', NULL, '违约', NULL, NULL, 0), "
                               "(161, 160, -1, NULL, 'FK-1', '违约扣款', '天', 3150, 0)") });
    }

    // The bills of the certificates' detail rows, sorted.
    QList<int> certifiedBills() const
    {
        QList<int> bills;
        const TndDataSet& detail = t.zjjl().nddZJJLDetail();
        for (int i = 0; i < detail.RecordCount(); ++i)
            bills << detail.Records(i)->ValueByName(QStringLiteral("BillsID"))->AsInteger();
        std::sort(bills.begin(), bills.end());
        return bills;
    }

    ScriptedInteraction ui;
    CertificateTender t;
};

} // namespace

// Only the measured bills of the chapters and the daywork get certificates,
// by every build: the same as without the template's other items, whose
// leaves (7-2, the reward's JL-1, the employer's claims' FK-1 and its lump
// sum without a code) are measured too. A ticked item outside the bills
// gathers nothing either.
TEST_F(CertificatesBesideTheTemplatesOtherItems, EveryBuildCertifiesTheMeasuredBillsOnly)
{
    putBills(t.tender, 16, { { "IsGatherZJJL", true } });
    putBills(t.tender, 150, { { "IsGatherZJJL", true } });
    const QList<int> bills { 112, 113, 118, 122, 123, 124, 126, 213 };
    const struct {
        const char* build;
        void (TZJJLData::*rebuild)();
        QList<int> detail;
    } builds[] = {
        { "0号台账格式", &TZJJLData::BuildByXmj, { 111, 117, 121, 212 } },
        { "总量控制格式", &TZJJLData::BuildByGcl, bills },
        { "计量汇总模式", &TZJJLData::BuildGathered, bills },
    };
    for (const auto& build : builds) {
        SCOPED_TRACE(build.build);
        (t.zjjl().*build.rebuild)();
        EXPECT_EQ(certifiedBills(), build.detail);
        for (const int outside : { 7, 71, 15, 150, 151, 16, 160, 161, 162 })
            EXPECT_EQ(t.zjjl().FindByBills(outside), nullptr) << outside;
    }
}

// A tender saved with a certificate of the employer's claims (as an earlier
// build made them) opens with it, its figures as typed; the next rebuild
// makes the certificates anew and drops it.
TEST_F(CertificatesBesideTheTemplatesOtherItems, ASavedCertificateOfAClaimOpensAndARebuildDropsIt)
{
    t.zjjl().BuildByGcl();
    ASSERT_EQ(t.zjjl().nddZJJL().RecordCount(), 8);
    {
        TndDataSet::UpdateGuard certificates(t.zjjl().nddZJJL());
        TndDataRecord* old = t.zjjl().nddZJJL().AddRecord();
        old->ValueByName(QStringLiteral("ID"))->SetAsInteger(9);
        old->ValueByName(QStringLiteral("BillsID"))->SetAsInteger(161);
        old->ValueByName(QStringLiteral("Type"))->SetAsInteger(1);
        old->ValueByName(QStringLiteral("BillsCode"))->SetAsString(QStringLiteral("FK-1"));
        old->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A3-4-9"));
    }
    {
        TndDataSet::UpdateGuard details(t.zjjl().nddZJJLDetail());
        TndDataRecord* line = t.zjjl().nddZJJLDetail().AddRecord(true);
        line->ValueByName(QStringLiteral("ID"))->SetAsInteger(9);
        line->ValueByName(QStringLiteral("BillsID"))->SetAsInteger(161);
        line->EndUpdate();
    }
    t.saveAndReopen();
    ASSERT_EQ(t.zjjl().nddZJJL().RecordCount(), 9);
    const TndDataRecord* old = t.zjjl().FindByBills(161);
    ASSERT_EQ(old, t.certificate(9));
    EXPECT_EQ(t.zjjl().SumStageField(old, QStringLiteral("GatherQuantity")), 2);
    EXPECT_EQ(t.zjjl().SumStageField(old, QStringLiteral("GatherTotalPrice")), 6300);

    t.zjjl().BuildByGcl();
    t.saveAndReopen();
    EXPECT_EQ(t.zjjl().nddZJJL().RecordCount(), 8);
    EXPECT_EQ(t.zjjl().FindByBills(161), nullptr);
    EXPECT_EQ(certifiedBills(), (QList<int> { 112, 113, 118, 122, 123, 124, 126, 213 }));
}

// ---- every build certifies every bill the lists count ------------------------------

namespace
{

// How many certificates each measured bill is on, for a ledger of the
// certificate ledger's with its changes.
class CertifiedBills : public testing::Test
{
protected:
    // A leaf the period's lists count as a measured bill.
    static bool listedMeasured(const TndIDTreeNode* node)
    {
        const TStageRecord* stage = static_cast<const TMeasureBillsIDTreeNode*>(node)->StageRecord();
        return !node->GetHasChildren() && stage && IsListedBill(*node, true)
            && (stage->GatherQuantity()->AsFloat() != 0 || stage->GatherTotalPrice()->AsFloat() != 0);
    }
    // The measured bills of the lists, each with 0.
    QMap<int, int> listedBills() const
    {
        const TndIDTree& tree = t.tender.measure->Tree();
        QMap<int, int> bills;
        for (int i = 0; i < tree.GetCount(); ++i) {
            if (listedMeasured(tree.GetItem(i)))
                bills.insert(tree.GetItem(i)->ID(), 0);
        }
        return bills;
    }
    // How many certificates each measured bill is on: a detail row stands
    // for the bills of its row's branch.
    QMap<int, int> certificatesPerBill() const
    {
        const TndIDTree& tree = t.tender.measure->Tree();
        QMap<int, int> bills = listedBills();
        const TndDataSet& detail = t.zjjl().nddZJJLDetail();
        for (int i = 0; i < detail.RecordCount(); ++i) {
            const TndIDTreeNode* row
                = tree.FindNode(detail.Records(i)->ValueByName(QStringLiteral("BillsID"))->AsInteger());
            const int last = row->FlatIndex() + row->GetDescendantCount();
            for (int k = row->FlatIndex(); k <= last; ++k) {
                if (listedMeasured(tree.GetItem(k)))
                    ++bills[tree.GetItem(k)->ID()];
            }
        }
        return bills;
    }

    struct Build {
        const char* build;
        void (TZJJLData::*rebuild)();
    };
    static constexpr Build kBuilds[] = {
        { "0号台账格式", &TZJJLData::BuildByXmj },
        { "总量控制格式", &TZJJLData::BuildByGcl },
        { "计量汇总模式", &TZJJLData::BuildGathered },
    };

    ScriptedInteraction ui;
    CertificateTender t;
};

// The certificate ledger with a work item priced as a lump sum, typed
// straight under its parent item without a bill code of its own:
//       110 "1-1-1" 路基土石方
//         ...
//         119 "1-1-1-4" 表土运输 m3 50 × 30 measured
class CertificatesOfALumpSumItem : public CertifiedBills
{
protected:
    CertificatesOfALumpSumItem()
    {
        changeLedger(t,
            { QStringLiteral("UPDATE Bills SET NextSiblingID = 119 WHERE ID = 116"),
                QStringLiteral("INSERT INTO Bills (ID, ParentID, NextSiblingID, Code, B_Code, Name, Units, "
                               "Price, OrgQuantity, Quantity, OrgTotalPrice, TotalPrice, CalcType) VALUES "
                               "(119, 110, -1, '1-1-1-4', NULL, '表土运输', 'm3', 30, 50, 50, 1500, 1500, 0)") });
        t.open();
        measureCertificateLedger(t.tender);
        putStage(t.tender, 119, { { "GatherQuantity", 50 }, { "GatherTotalPrice", 1500 } });
    }
};

// The certificate ledger with measured bills that no work item with a code
// holds as its first child:
//       116 "1-1-1-3" 防护
//         117 "1-1-1-3-1" 挡土墙              a sub-item with a code, first
//         119 208-2 浆砌块石 m3 10 × 5         beside it
//       211 "2-1-1" 洞身
//         ...
//         214 "2-1-1-2" 衬砌                    its bills under sections
//           215 K12+300～K12+860                without a code
//             216 502-1 衬砌混凝土 m3 400 × 3
//           217 K12+860～K13+200
//             218 502-1 衬砌混凝土 m3 400 × 2
class CertificatesBesideTheLowestItems : public CertifiedBills
{
protected:
    CertificatesBesideTheLowestItems()
    {
        changeLedger(t,
            { QStringLiteral("UPDATE Bills SET NextSiblingID = 119 WHERE ID = 117"),
                QStringLiteral("UPDATE Bills SET NextSiblingID = 214 WHERE ID = 212"),
                QStringLiteral("INSERT INTO Bills (ID, ParentID, NextSiblingID, Code, B_Code, Name, Units, "
                               "Price, OrgQuantity, Quantity, OrgTotalPrice, TotalPrice, CalcType) VALUES "
                               "(119, 116, -1, NULL, '208-2', '浆砌块石', 'm3', 10, 20, 20, 200, 200, 0), "
                               "(214, 211, -1, '2-1-1-2', NULL, '衬砌', NULL, NULL, NULL, NULL, NULL, NULL, 0), "
                               "(215, 214, 217, NULL, NULL, 'K12+300～K12+860', NULL, NULL, NULL, NULL, NULL, "
                               "NULL, 0), "
                               "(216, 215, -1, NULL, '502-1', '衬砌混凝土', 'm3', 400, 10, 10, 4000, 4000, 0), "
                               "(217, 214, -1, NULL, NULL, 'K12+860～K13+200', NULL, NULL, NULL, NULL, NULL, "
                               "NULL, 0), "
                               "(218, 217, -1, NULL, '502-1', '衬砌混凝土', 'm3', 400, 10, 10, 4000, 4000, 0)") });
        t.open();
        t.owner->preText = QStringLiteral("A3");
        measureCertificateLedger(t.tender);
        putStage(t.tender, 119, { { "GatherQuantity", 5 }, { "GatherTotalPrice", 50 } });
        putStage(t.tender, 216, { { "GatherQuantity", 3 }, { "GatherTotalPrice", 1200 } });
        putStage(t.tender, 218, { { "GatherQuantity", 2 }, { "GatherTotalPrice", 800 } });
    }
};

} // namespace

// Each build puts every measured bill the lists count on exactly one
// certificate, the lump-sum item too, so that the certificates add up to
// the period's measured bills; by bill, the item is known by its item code.
TEST_F(CertificatesOfALumpSumItem, EveryBuildCertifiesEachMeasuredBillOnce)
{
    QMap<int, int> once = listedBills();
    ASSERT_TRUE(once.contains(119));
    for (int& count : once)
        count = 1;
    for (const Build& build : kBuilds) {
        SCOPED_TRACE(build.build);
        (t.zjjl().*build.rebuild)();
        EXPECT_EQ(certificatesPerBill(), once);
    }
    t.zjjl().BuildByGcl();
    const TndDataRecord* own = t.zjjl().FindByBills(119);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->ValueByName(QStringLiteral("BillsCode"))->AsString(), QStringLiteral("1-1-1-4"));
    EXPECT_EQ(t.zjjl().SumStageField(own, QStringLiteral("GatherTotalPrice")), 1500);
}

// A bill beside a sub-item of its work item and the bills under sections
// without a code are each on exactly one certificate, in every build.
TEST_F(CertificatesBesideTheLowestItems, EveryBuildCertifiesEachMeasuredBillOnce)
{
    QMap<int, int> once = listedBills();
    for (const int bill : { 119, 216, 218 })
        ASSERT_TRUE(once.contains(bill)) << bill;
    for (int& count : once)
        count = 1;
    for (const Build& build : kBuilds) {
        SCOPED_TRACE(build.build);
        (t.zjjl().*build.rebuild)();
        EXPECT_EQ(certificatesPerBill(), once);
    }
}

// By work item, a section without a code that holds bills has a certificate
// of its own, known by its name and described by its chainage; the bill
// beside a sub-item has one of its own as by bill. What the user typed on
// them comes back after a rebuild.
TEST_F(CertificatesBesideTheLowestItems, ByWorkItemSectionsAndBillsBesideSubItemsHaveTheirOwn)
{
    t.zjjl().BuildByXmj();
    const char* road = "K1+000～K2+000 路基工程";
    const char* first = "K12+300～K12+860";
    const char* second = "K12+860～K13+200";
    expectCertificates(t,
        {
            { 1, 111, 0, "1-1-1-1", "A3-4-1", "BG-1;BG-2", road, "K1+000", "K2+000", "路基土石方,", "挖方", "S-1" },
            { 2, 117, 0, "1-1-1-3-1", "A3-4-2", "", road, "K1+000", "K2+000", "路基土石方,防护,", "挡土墙", "S-1" },
            { 3, 119, 1, "208-2", "A3-4-3", "", "防护", "K1+000", "K2+000", "", "浆砌块石", "S-1" },
            { 4, 121, 0, "1-2-1", "A3-4-4", "BG-3;BG-4", "", "", "", "小桥", "小桥", "" },
            { 5, 212, 0, "2-1-1-1", "A3-4-5", "", "", "", "", "洞身,开挖", "开挖", "" },
            { 6, 215, 0, first, "A3-4-6", "", first, "K12+300", "K12+860", "洞身,衬砌", first, "" },
            { 7, 217, 0, second, "A3-4-7", "", second, "K12+860", "K13+200", "洞身,衬砌", second, "" },
        });
    EXPECT_EQ(t.zjjl().SumStageField(t.certificate(3), QStringLiteral("GatherQuantity")), 5);

    t.type(3, "CertificateCode", QStringLiteral("JG-119"));
    t.type(6, "CertificateCode", QStringLiteral("JG-215"));
    t.zjjl().BuildByGcl();
    t.saveAndReopen();
    t.zjjl().BuildByXmj();
    EXPECT_EQ(t.text(3, "CertificateCode"), QStringLiteral("JG-119"));
    EXPECT_EQ(t.text(6, "CertificateCode"), QStringLiteral("JG-215"));
    EXPECT_EQ(t.text(7, "CertificateCode"), QString());
}
