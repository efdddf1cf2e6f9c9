/*
 * Checks that the list numbers its items from 0, gives each its owner and hands it back on
 * removal, and that an item reports its state changes.
 */
#include "project/tender/TUpFiles.h"

#include <QList>
#include <gtest/gtest.h>

namespace
{

TEST(TUpFiles, ItemsKeepTheirOwnerAndIndexAndCanBeTakenOut)
{
    TUpFiles files;
    files.LoadFromWeb();
    EXPECT_EQ(files.GetCount(), 0) << "the list is not fetched from the web service";

    TUpFile& first = files.Add(101);
    TUpFile& second = files.Add(102);
    EXPECT_EQ(first.ItemID, 101);
    EXPECT_EQ(first.Owner, &files);
    EXPECT_EQ(first.Index, 0);
    EXPECT_EQ(second.Index, 1);
    EXPECT_EQ(files.GetItem(1), &second);
    EXPECT_EQ(files.GetItem(2), nullptr);
    EXPECT_EQ(files.GetItem(-1), nullptr);

    // Remove passes ownership to the caller, so first stays alive and its address can be used for
    // the second Remove, which finds nothing.
    std::unique_ptr<TUpFile> taken = files.Remove(&first);
    ASSERT_EQ(taken.get(), &first);
    EXPECT_EQ(files.GetCount(), 1);
    EXPECT_EQ(files.GetItem(0), &second);
    EXPECT_EQ(files.Remove(taken.get()), nullptr) << "no longer in the list";
}

TEST(TUpFiles, StateChangesAreTold)
{
    TUpFiles files;
    TUpFile& file = files.Add(1);
    QList<int> told;
    // Reads the state back from the item, so it must be set before the callback runs.
    file.OnStateChanged = [&told](TUpFile& changed) { told.append(changed.GetState()); };
    file.SetState(TUpFile::Waiting);
    file.SetState(TUpFile::Saving);
    EXPECT_EQ(told, (QList<int> { TUpFile::Waiting, TUpFile::Saving }));
    EXPECT_EQ(file.GetState(), TUpFile::Saving);
}

} // namespace
