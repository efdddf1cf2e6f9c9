/*
 * Checks in two halves which tender list commands are enabled. TenderListFactsOf reduces a tree
 * node and an is-open test to a few flags, and TenderListEnabling turns such flags into one switch
 * per command. The first test fills the flags by hand and needs no tree; the second builds real
 * folders and a tender through UiTest and checks just the flags.
 */
#include "ui/manager/TenderListRules.h"
#include "dataset/TndIDTree.h"
#include "tests/ui/UiFixture.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(TenderListEnabling, FollowsTheSelectedNode)
{
    struct Case {
        const char* what;
        // Filled by position: selected, tender, open, empty, firstChildTender. A closed tender is
        // therefore { true, true, false, true, false }. Reordering the struct's fields would
        // silently change what the rows mean.
        TTenderListFacts facts;
        // open, delete, new folder, new sub-folder, new tender, rename, import, export, backup folder
        TTenderListEnabling expected;
    };
    // Rows that differ in one flag show what that flag decides. The folders of tenders and of
    // folders differ only in firstChildTender, and only newTender changes; the closed and the open
    // tender differ only in open, and only delete changes.
    const Case cases[] = {
        { "nothing selected", {}, { false, false, true, false, false, false, true, false, false } },
        { "a closed tender", { true, true, false, true, false },
            { true, true, true, false, false, true, true, true, true } },
        { "an open tender", { true, true, true, true, false },
            { true, false, true, false, false, true, true, true, true } },
        { "an empty folder", { true, false, false, true, false },
            { false, true, true, true, true, true, true, true, false } },
        { "a folder of tenders", { true, false, false, false, true },
            { false, true, true, true, true, true, true, true, false } },
        { "a folder of folders", { true, false, false, false, false },
            { false, true, true, true, false, true, true, true, false } },
        { "a folder holding an open tender", { true, false, true, false, true },
            { false, false, true, true, true, true, true, true, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TTenderListEnabling e = TenderListEnabling(c.facts);
        EXPECT_EQ(e.open, c.expected.open);
        EXPECT_EQ(e.remove, c.expected.remove);
        EXPECT_EQ(e.newFolder, c.expected.newFolder);
        EXPECT_EQ(e.newSubFolder, c.expected.newSubFolder);
        EXPECT_EQ(e.newTender, c.expected.newTender);
        EXPECT_EQ(e.rename, c.expected.rename);
        EXPECT_EQ(e.import, c.expected.import);
        EXPECT_EQ(e.exportFile, c.expected.exportFile);
        EXPECT_EQ(e.backupFolder, c.expected.backupFolder);
        // Not a column of the table: the expected value is worked out from the facts, so a new row
        // needs nothing for it.
        EXPECT_EQ(e.signOnline, c.facts.selected && c.facts.tender) << "online signing is for a tender";
    }
}

class TenderListFacts : public UiTest
{
};

TEST_F(TenderListFacts, AreReadFromTheTree)
{
    // road holds section, which holds tender, so road's first child is a folder and its
    // firstChildTender stays false although a tender lies deeper.
    TndIDTreeNode* road = addFolder(QStringLiteral("高速公路"));
    TndIDTreeNode* section = addSubFolder(QStringLiteral("一合同段"), road);
    TndIDTreeNode* tender = addTender(QStringLiteral("一标段"), section);
    TndIDTreeNode* empty = addFolder(QStringLiteral("空文件夹"), road);
    QSet<int> open;
    // Captures the set by reference, so the ID inserted further down is seen without making a new
    // test.
    auto isOpen = [&open](int id) { return open.contains(id); };

    const TTenderListFacts roadFacts = TenderListFactsOf(road, isOpen);
    EXPECT_TRUE(roadFacts.selected);
    EXPECT_FALSE(roadFacts.tender);
    EXPECT_FALSE(roadFacts.empty);
    EXPECT_FALSE(roadFacts.firstChildTender);
    EXPECT_FALSE(roadFacts.open);
    EXPECT_TRUE(TenderListFactsOf(section, isOpen).firstChildTender);
    EXPECT_TRUE(TenderListFactsOf(empty, isOpen).empty);
    EXPECT_TRUE(TenderListFactsOf(tender, isOpen).tender);
    EXPECT_FALSE(TenderListFactsOf(nullptr, isOpen).selected);

    // An open tender two levels down keeps the top folder from being deleted.
    open.insert(tender->ID());
    EXPECT_TRUE(TenderListFactsOf(road, isOpen).open);
    EXPECT_TRUE(TenderListFactsOf(tender, isOpen).open);
    EXPECT_FALSE(TenderListFactsOf(empty, isOpen).open);
}
