// The chapter summary of each tender (data type 39): a leaf counts in the
// chapter item it stands under, its bill code deciding only under none; and
// the tenders grouped by their top-level folder (40).

#include "dataset/TndDataSet.h"
#include "project/tender/TProjectData.h"
#include "reports/TMemoryReportManager.h"
#include "reports/memory/TrmZivuveCustomized1Data.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/reports/memory_custom/ChapterTenders.h"

namespace
{

// Work-breakdown nodes 1-1, 1-2, 1-6 and 1-7 (no 1-5) with their bills under
// the first top-level item, named as given; no other item keeps its code or
// a chapter's name.
QStringList chapterNodes(const char* n11, const char* n12, const char* n16, const char* n17)
{
    return {
        QStringLiteral("UPDATE Bills SET Code = NULL, B_Code = NULL, Name = '项目'"),
        QStringLiteral("UPDATE Bills SET NextSiblingID = 9200 WHERE ParentID = 1 AND NextSiblingID = -1 AND ID < 9000"),
        QStringLiteral(
            "INSERT INTO Bills (ID, ParentID, NextSiblingID, SerialNo, NodeLevel, Code, B_Code, Name, TotalPrice, "
            "AddQcTotalPrice, AddGatherTotalPrice) VALUES "
            "(9200, 1, 9210, 9200, 2, '1-2', NULL, '%2', NULL, NULL, NULL), "
            "(9201, 9200, 9202, 9201, 3, NULL, '203-1', '挖方', 100, 10, 55), "
            "(9202, 9200, -1, 9202, 3, NULL, NULL, '无编号', 999, 0, 0), "
            "(9210, 1, 9220, 9210, 2, '1-6', NULL, '%3', NULL, NULL, NULL), "
            "(9211, 9210, -1, 9211, 3, NULL, '503-1', '洞身', 200, 0, 20), "
            "(9220, 1, 9230, 9220, 2, '1-7', NULL, '%4', NULL, NULL, NULL), "
            "(9221, 9220, 9222, 9221, 3, NULL, '602-1', '护栏', 300, 0, 0), "
            "(9222, 9220, 9223, 9222, 3, NULL, ' 202-1', '机电一', 40, 0, 0), "
            "(9223, 9220, 9224, 9223, 3, NULL, '801-1', '机电二', 60, 0, 0), "
            "(9224, 9220, -1, 9224, 3, NULL, '701-1', '绿化', 1000, 0, 0), "
            "(9230, 1, -1, 9230, 2, '1-1', NULL, '%1', NULL, NULL, NULL), "
            "(9231, 9230, -1, 9231, 3, NULL, '101-1', '保险', 999300, 0, 0)")
            .arg(QString::fromUtf8(n11), QString::fromUtf8(n12), QString::fromUtf8(n16), QString::fromUtf8(n17)),
    };
}

class ChapterClassSummary : public ReportTender
{
protected:
    TMemoryReportManager manager;
    TrmZivuveCustomized1Data module { manager };
};

// 一标's nodes are no chapter items: each bill counts in the chapter of its
// code (202-1 under 1-7 in 路基, 701-1 in 绿化), the leaf without a bill
// code in none. 二标's nodes are chapter items as in the shipped ledger
// template (1-6 第600章, 1-7 第700章): a leaf counts in the chapter it stands
// under whatever its code, the one without a bill code too.
TEST_F(ChapterClassSummary, ChapterRowsAreTheChaptersTheBillsStandUnder)
{
    std::vector<PlantedTender> tenders = { { 31, QStringLiteral("一标") }, { 32, QStringLiteral("二标") } };
    tenders[0].mainSql = chapterNodes("总则", "路基", "隧道", "交安机电");
    tenders[1].mainSql = chapterNodes("第100章 总则", "第200章 路基", "第600章 安全设施", "第700章 绿化");
    for (const PlantedTender& t : tenders)
        WritePlantedTender(t, scratch.path());
    ListPlantedTenders(manager, tenders);
    module.Kind = 0;
    const TndDataSet& t = *module.GetDataSet(PlantedSelection({ 31, 32 }).pointers);
    ASSERT_EQ(t.RecordCount(), 24);
    const double byCode[12] = { 999300, 140, 0, 0, 200, 300, 1000, 60, 0, 1001000, 100100, 1101100 };
    const double byItem[12] = { 999300, 1099, 0, 0, 0, 200, 1400, 0, 0, 1001999, 100199.9, 1102198.9 };
    for (int r = 0; r < 12; ++r) {
        SCOPED_TRACE(r + 1);
        EXPECT_EQ(intAt(t, r, "SerialNo"), r + 1);
        EXPECT_NEAR(floatAt(t, r, "P_TotalPrice"), byCode[r], 1e-6);
        EXPECT_NEAR(floatAt(t, 12 + r, "P_TotalPrice"), byItem[r], 1e-6);
        EXPECT_NEAR(floatAt(t, r, "TotalPrice"), byCode[r] + byItem[r], 1e-6);
        EXPECT_NEAR(floatAt(t, 12 + r, "TotalPrice"), byCode[r] + byItem[r], 1e-6);
    }
    EXPECT_EQ(textAt(t, 1, "ChapterID"), QStringLiteral("200"));
    EXPECT_EQ(textAt(t, 11, "ChapterName"), QStringLiteral("投标价 C=A+B"));
    EXPECT_EQ(textAt(t, 12, "ProjectName"), QStringLiteral("二标"));
    EXPECT_EQ(intAt(t, 12, "ProjectID"), 1);
    // 55 completed of 140 + 10, and of 1,099 + 10.
    EXPECT_DOUBLE_EQ(floatAt(t, 1, "P_Percent"), 55.0 / 150 * 100);
    EXPECT_DOUBLE_EQ(floatAt(t, 13, "P_Percent"), 55.0 / 1109 * 100);
    EXPECT_DOUBLE_EQ(floatAt(t, 2, "P_Percent"), 0);
}

TEST_F(ChapterClassSummary, TendersByTopLevelFolder)
{
    const auto row = [](int id, int parent, const char* name, int type, double deal, double end) {
        TTenderListRow r;
        r.ID = id;
        r.ParentID = parent;
        r.Name = QString::fromUtf8(name);
        r.Type = type;
        r.DealTotalPrice = deal;
        r.EndTotalPrice = end;
        return r;
    };
    const std::vector<TTenderListRow> list
        = { row(1, -1, "Road", 0, 0, 0), row(2, -1, "ROAD", 0, 0, 0), row(5, 2, "二级", 0, 0, 0),
              row(41, 1, "一标", 1, 100, 50), row(42, 5, "二标", 1, 300, 30), row(43, -1, "独立标段", 1, 0, 10) };
    module.FindListRow = [list](int id) -> std::optional<TTenderListRow> {
        for (const TTenderListRow& r : list) {
            if (r.ID == id)
                return r;
        }
        return std::nullopt;
    };
    module.Kind = 1;
    const TndDataSet& t = *module.GetDataSet(PlantedSelection({ 41, 42, 43 }).pointers);
    ASSERT_EQ(t.RecordCount(), 5);
    const std::vector<std::pair<const char*, const char*>> names
        = { { "Road", "一标" }, { "Road", "二标" }, { "小计", "" }, { "独立标段", "独立标段" }, { "小计", "" } };
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(textAt(t, r, "ClassName"), QString::fromUtf8(names[r].first)) << r;
        EXPECT_EQ(textAt(t, r, "TenderName"), QString::fromUtf8(names[r].second)) << r;
    }
    EXPECT_DOUBLE_EQ(floatAt(t, 1, "SerialNo"), 2);
    EXPECT_TRUE(isNullAt(t, 2, "SerialNo"));
    EXPECT_DOUBLE_EQ(floatAt(t, 3, "SerialNo"), 3);
    EXPECT_EQ(intAt(t, 3, "ClassID"), 1);
    EXPECT_DOUBLE_EQ(floatAt(t, 2, "TotalPrice"), 400);
    EXPECT_DOUBLE_EQ(floatAt(t, 2, "Percent"), 20);
    EXPECT_DOUBLE_EQ(floatAt(t, 4, "Percent"), 0);
}

} // namespace
